#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (address and undefined-behaviour sanitizers on)
# and runs each for a bounded time: scripts/run-fuzz.sh [SECONDS_EACH] [RUNS_EACH] (default 60
# seconds, no limit on runs; with RUNS_EACH a target stops at whichever comes first). The deep
# run: scripts/run-fuzz.sh 3600 10000000 (each target 10 million inputs or an hour).
#
# Each target first replays its checked-in seeds (fuzz/corpus/<target>/) and every input that
# once found a fault (fuzz/regressions/<target>/), then fuzzes from a temporary copy of its
# seeds, so the checkout is never written to. Any crash, leak, timeout or sanitizer report
# fails the run and leaves its reproducer in $ORVIX_FUZZ_BUILD/artifacts/ (default
# build-fuzz-h); replay it with  $ORVIX_FUZZ_BUILD/bin/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
runs="${2:--1}"
build="${ORVIX_FUZZ_BUILD:-build-fuzz-h}"

bash scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVIX_FUZZ=ON -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_BENCH=OFF >/dev/null
targets=(dispatcher media_record stream_info time_info skin_image request_reader)
[ -f ui/settings_file.cpp ] && targets+=(settings_file)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/orvix_fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}"
# Skin pictures and settings files are written to the fuzzer's own folder under here: in
# memory where the machine has /dev/shm, as every input is one file written and read.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  files=$(mktemp -d /dev/shm/orvix-fuzz-XXXXXX)
  trap 'rm -rf "$work" "$files"' EXIT
  export TMPDIR="$files"
else
  export TMPDIR="$work"
fi

for t in "${targets[@]}"; do
  bin="$build/bin/orvix_fuzz_$t"
  seeds="fuzz/corpus/$t"
  regressions="fuzz/regressions/$t"
  replay=()
  for dir in "$seeds" "$regressions"; do
    [ -d "$dir" ] && while IFS= read -r -d '' f; do replay+=("$f"); done < <(find "$dir" -type f -print0)
  done
  if [ ${#replay[@]} -gt 0 ]; then
    echo "== $t: replaying ${#replay[@]} seed and regression inputs"
    "$bin" -runs=1 "${replay[@]}" >"$work/$t.replay.log" 2>&1 || { cat "$work/$t.replay.log"; exit 1; }
  fi
  corpus="$work/corpus-$t"
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
  echo "== $t: fuzzing for ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
  # QSettings keeps every file it has read in a cache of its own, so each input of the
  # settings file looks like a leak and would set off a whole-heap leak scan; leaks are still
  # checked when the run ends.
  leaks=1
  [ "$t" = settings_file ] && leaks=0
  rc=0
  "$bin" -max_total_time="$seconds" -runs="$runs" -detect_leaks="$leaks" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$work/$t.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 80 "$work/$t.log"
    echo "fuzzing $t found a fault; its input is in $build/artifacts/"
    exit 1
  fi
  grep -E '^(stat::|Done)|DONE' "$work/$t.log" || true
done
echo "fuzzing: no crash found"
