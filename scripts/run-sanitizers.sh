#!/usr/bin/env bash
# Builds Orvix with clang-14 under the sanitizers and runs every test suite there:
#   scripts/run-sanitizers.sh [asan|tsan|all]      (default all)
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer (and LeakSanitizer) in build-asan/
#   tsan: ThreadSanitizer in build-tsan/
# Any sanitizer report fails the run: every report halts its process with an error.
# Qt, FFmpeg and the other system libraries are not instrumented; the suppression files in
# scripts/sanitizer/ name only reports that arise inside those libraries, never our code.
# Prints how long each pass took (build and tests).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
which="${1:-all}"
case "$which" in asan|tsan|all) ;; *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;; esac

bash scripts/install-deps.sh
jobs="$(nproc)"
supp="$root/scripts/sanitizer"
export QT_QPA_PLATFORM=offscreen

# run_pass NAME BUILD_DIR SANITIZERS [CTEST_EXCLUDE_LABELS]
run_pass() {
  local name=$1 dir=$2 sanitizers=$3 excludeLabels=${4:-} start built
  start=$SECONDS
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVIX_SANITIZE="$sanitizers" -DORVIX_BUILD_BENCH=OFF -DORVIX_BUILD_TESTS=ON >/dev/null
  cmake --build "$dir" -j"$jobs"
  built=$SECONDS
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300 ${excludeLabels:+-LE "$excludeLabels"} || {
    echo "sanitizers: $name pass FAILED (see the report above)"
    exit 1
  }
  echo "sanitizers: $name pass took $((SECONDS - start)) s (build $((built - start)) s, tests $((SECONDS - built)) s)"
}

if [ "$which" = asan ] || [ "$which" = all ]; then
  (
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    run_pass asan build-asan address,undefined
  )
fi
if [ "$which" = tsan ] || [ "$which" = all ]; then
  (
    export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp:print_suppressions=0"
    # Not under ThreadSanitizer: the tests that paint the real form window. Qt paints it with
    # the help of its own thread pool, whose hand-overs go through Qt's futex-based locks that
    # ThreadSanitizer cannot see without a Qt built for it; the reports name only Qt's pool
    # threads and cannot be told apart from ours by a suppression. The link, decode and
    # display threads behind the window are all covered by the other suites here, and the
    # window tests run under AddressSanitizer above.
    run_pass tsan build-tsan thread '^(window|smoke)$'
  )
fi
