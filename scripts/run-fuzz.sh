#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 (address and undefined-behaviour sanitizers on)
# and runs each for a bounded time: scripts/run-fuzz.sh [SECONDS_EACH] [RUNS_EACH] (default 60
# seconds, no limit on runs; with RUNS_EACH a target stops at whichever comes first). The deep
# run: scripts/run-fuzz.sh 3600 10000000 (each target 10 million inputs or an hour).
# ORVIX_FUZZ_JOBS=N fuzzes N targets side by side (default 1, one after the other); each
# target's final counts and its CPU seconds are printed when it ends.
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
targets=(dispatcher media_record stream_info time_info skin_image request_reader wall_file)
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

# Replays one target's seeds and past faults, then fuzzes it; 1 when it found a fault.
fuzz_one() {
  local t="$1"
  local bin="$build/bin/orvix_fuzz_$t"
  local seeds="fuzz/corpus/$t"
  local regressions="fuzz/regressions/$t"
  local replay=()
  for dir in "$seeds" "$regressions"; do
    [ -d "$dir" ] && while IFS= read -r -d '' f; do replay+=("$f"); done < <(find "$dir" -type f -print0)
  done
  if [ ${#replay[@]} -gt 0 ]; then
    echo "== $t: replaying ${#replay[@]} seed and regression inputs"
    "$bin" -runs=1 "${replay[@]}" >"$work/$t.replay.log" 2>&1 || { cat "$work/$t.replay.log"; return 1; }
  fi
  local corpus="$work/corpus-$t"
  mkdir -p "$corpus"
  [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
  echo "== $t: fuzzing for ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
  # QSettings keeps every file it has read in a cache of its own, so each input of the
  # settings file looks like a leak and would set off a whole-heap leak scan; leaks are still
  # checked when the run ends.
  local leaks=1
  [ "$t" = settings_file ] && leaks=0
  local rc=0 TIMEFORMAT='%U %S'
  { time "$bin" -max_total_time="$seconds" -runs="$runs" -detect_leaks="$leaks" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$corpus" >"$work/$t.log" 2>&1 || rc=$?; } 2>"$work/$t.cpu"
  if [ "$rc" -ne 0 ]; then
    tail -n 80 "$work/$t.log"
    echo "fuzzing $t found a fault; its input is in $build/artifacts/"
    return 1
  fi
  grep -E '^(stat::|Done)|DONE' "$work/$t.log" || true
  awk -v t="$t" '{ printf "== %s: %.0f s on a core\n", t, $1 + $2 }' "$work/$t.cpu"
}

parallel="${ORVIX_FUZZ_JOBS:-1}"
failed=0
if [ "$parallel" -le 1 ]; then
  for t in "${targets[@]}"; do fuzz_one "$t" || exit 1; done
else
  # Side by side: each target's lines are shown together when it ends.
  running=0
  for t in "${targets[@]}"; do
    if [ "$running" -ge "$parallel" ]; then wait -n || failed=1; running=$((running - 1)); fi
    { fuzz_one "$t" >"$work/$t.out" 2>&1; rc=$?; cat "$work/$t.out"; exit "$rc"; } &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
  [ "$failed" = 0 ] || { echo "fuzzing found a fault (see above)"; exit 1; }
fi
echo "fuzzing: no crash found"
