#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Orvix in Release and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Tests and benchmarks named: a build folder the demo configured without them gets them back.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIX_BUILD_TESTS=ON -DORVIX_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$(nproc)"
