#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Orvix and shows its main job working end to end:
# the bundled recorder simulator on a free local port, and orvix-probe logging in to it and
# reporting the recorder's clock, device, recording range and live stream.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target orvix-recorder orvix-probe

log=$(mktemp)
build/bin/orvix-recorder --port 0 --quiet >"$log" 2>&1 &
recorder=$!
trap 'kill "$recorder" 2>/dev/null || true; wait "$recorder" 2>/dev/null || true; rm -f "$log"' EXIT

port=""
for _ in $(seq 1 100); do
  port=$(grep -o 'port [0-9]*' "$log" | head -1 | awk '{print $2}' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the recorder simulator did not start:"; cat "$log"; exit 1; }
head -1 "$log"

build/bin/orvix-probe 127.0.0.1 "$port" --user admin --password 1234 --seconds "${DEMO_SECONDS:-10}"
