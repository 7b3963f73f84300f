#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (address and undefined-behaviour sanitizers on)
# and runs each for a bounded time: scripts/run-fuzz.sh [SECONDS_EACH] (default 60).
# Any crash, leak or sanitizer report fails the run and leaves its reproducer in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

bash scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIX_FUZZ=ON -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_BENCH=OFF
targets=(orvix_fuzz_dispatcher orvix_fuzz_media_record)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  echo "fuzzing $t for ${seconds}s"
  (cd build-fuzz && "bin/$t" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
     "../$corpus" "${seeds[@]/#/../}")
done
echo "fuzzing: no crash found"
