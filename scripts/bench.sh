#!/usr/bin/env bash
# Builds the benchmark programs (Release), runs every one of them and ends with one table:
# each figure beside its peer measured in the same run, the ratio and the goal. The figures
# are read from what the programs print; each program's full output is kept in
# <build>/bench-logs/.
#
#   scripts/bench.sh [--build-dir build] [--no-build] [--program-seconds 60]
#                    [--viewer-repeats 20] [--live-frames 1000] [--live-minutes 0.5]
#                    [--stall-repeats 5] [--export-seconds 60] [--camera-frames 600]
#                    [--camera-program-seconds 30] [--g2g-minutes 0.5] [--playback-seconds 20]
#   scripts/bench.sh --table-only    (the table again from the kept outputs of the last run)
#
# Durations are parameters so a quick look can be had in a minute; the defaults take about
# twenty minutes on a two-core machine (the glass-to-glass runs take half a minute each here,
# ten minutes each when that program runs by itself). The still scene and the camera scene
# are measured side by side: the live path at NTSC, PAL and 1920x1080 and the whole program
# against ffplay. Needs the packages of scripts/install-deps.sh; the whole-program comparison
# installs ffmpeg (for ffplay) itself when it is missing.
set -uo pipefail

cd "$(dirname "$0")/.."
build=build
do_build=1
table_only=0
program_seconds=60
viewer_repeats=20
live_frames=1000
live_minutes=0.5
stall_repeats=5
export_seconds=60
camera_frames=600
camera_program_seconds=30
# The glass-to-glass benchmark's own default is 10 minutes per recorder clock and scene (an
# hour in all); here it runs half a minute each unless asked for more.
g2g_minutes=0.5
# Each speed of the playback controls runs this long (the slowest speeds longer, for as many
# pictures); reverse play runs half a minute.
playback_seconds=20
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --table-only) do_build=0; table_only=1; shift ;;
    --program-seconds) program_seconds="$2"; shift 2 ;;
    --viewer-repeats) viewer_repeats="$2"; shift 2 ;;
    --live-frames) live_frames="$2"; shift 2 ;;
    --live-minutes) live_minutes="$2"; shift 2 ;;
    --stall-repeats) stall_repeats="$2"; shift 2 ;;
    --export-seconds) export_seconds="$2"; shift 2 ;;
    --camera-frames) camera_frames="$2"; shift 2 ;;
    --camera-program-seconds) camera_program_seconds="$2"; shift 2 ;;
    --playback-seconds) playback_seconds="$2"; shift 2 ;;
    --g2g-minutes) g2g_minutes="$2"; shift 2 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
bin="$build/bin"
logs="$build/bench-logs"

targets=(orvix_render_bench orvix_bench_dispatcher orvix_recorder_bench orvix_viewer_bench
         orvix_event_loop_bench orvix_program_run orvix_stream_to_file orvix-recorder orvix_export_bench
         orvix_glass_to_glass_bench orvix_playback_bench orvix_motion_bench)
live_target=orvix_live_path_bench
live_built=1

if [ "$do_build" = 1 ]; then
  generator=()
  if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DORVIX_BUILD_BENCH=ON >/dev/null || exit 1
  cmake --build "$build" --target "${targets[@]}" || exit 1
  # The live path benchmark is built when the tree has it; if it does not build, its row says so.
  if cmake --build "$build" --target help 2>/dev/null | grep -q "$live_target"; then
    if ! cmake --build "$build" --target "$live_target" >"$build/live-path-build.log" 2>&1; then
      echo "bench: $live_target did not build (see $build/live-path-build.log); it is skipped"
      live_built=0
    fi
  fi
fi
mkdir -p "$logs"

if [ "$table_only" = 0 ]; then
started=$(date +%s)
echo "bench: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# Runs one program, its output shown and kept; a missing program is said so and skipped.
run() {
  local name="$1"; shift
  local program="$1"; shift
  echo
  echo "=== $name"
  if [ ! -x "$program" ]; then
    echo "(skipped: $program is not built)" | tee "$logs/$name.txt"
    return
  fi
  "$program" "$@" 2>&1 | tee "$logs/$name.txt"
}

run render "$bin/orvix_render_bench"
run motion "$bin/orvix_motion_bench"
run dispatcher "$bin/orvix_bench_dispatcher" --benchmark_format=csv
run recorder "$bin/orvix_recorder_bench"
if [ "$live_built" = 1 ] && [ -x "$bin/$live_target" ]; then
  run live_path "$bin/$live_target" --frames "$live_frames" --minutes "$live_minutes"
  # The camera scene: NTSC and PAL at their own sizes, then 1920x1080 (four 960x540 cameras),
  # whose live run against the simulator program counts the pictures shown against those sent.
  run live_path_camera "$bin/$live_target" --scene camera --frames "$camera_frames" --minutes 0
  run live_path_1080p "$bin/$live_target" --scene camera --size 1920x1080 --frames "$(( camera_frames * 2 / 3 ))" \
    --capture 120 --minutes "$live_minutes"
else
  echo
  echo "=== live_path"
  echo "(skipped: the live path benchmark $live_target is not in this tree yet)" | tee "$logs/live_path.txt"
fi
run glass_to_glass "$bin/orvix_glass_to_glass_bench" --minutes "$g2g_minutes"
# PAL has no margin in its pacing (40 ms, the recorder's own interval): a fast recorder clock
# is where a delay could build up for good.
run glass_to_glass_pal "$bin/orvix_glass_to_glass_bench" --minutes "$g2g_minutes" --pal --scenes camera --drifts 1000
run viewer "$bin/orvix_viewer_bench" --repeats "$viewer_repeats"
run event_loop "$bin/orvix_event_loop_bench" --repeats "$stall_repeats"
run playback "$bin/orvix_playback_bench" --seconds "$playback_seconds"
run export "$bin/orvix_export_bench" --seconds "$export_seconds"
echo
echo "=== program"
bash bench/program/program_vs_player.sh --build-dir "$build" --seconds "$program_seconds" 2>&1 | tee "$logs/program.txt"
echo
echo "=== program_camera"
bash bench/program/program_vs_player.sh --build-dir "$build" --seconds "$camera_program_seconds" --scene camera 2>&1 |
  tee "$logs/program_camera.txt"

fi
finished=$(date +%s)
started=${started:-$finished}
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- The table -----------------------------------------------------------------------------
# value of "FIGURE name value unit peer peer-value" in a log: field 3 (value) or 6 (peer value)
figure() { awk -v n="$2" -v f="$3" '$1 == "FIGURE" && $2 == n { print $f; exit }' "$logs/$1.txt" 2>/dev/null; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print ""; else printf "%.2f", a / b }'; }
# verdict VALUE OP LIMIT: "met" / "NOT met" / "-" when the value is missing
verdict() {
  awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN {
    if (v == "") { print "-"; exit }
    ok = (op == "<=") ? (v + 0 <= l + 0) : (op == ">=") ? (v + 0 >= l + 0) : (op == "<") ? (v + 0 < l + 0) : (v + 0 == l + 0)
    print ok ? "met" : "NOT met" }'
}
rows=()
row() { rows+=("$(printf '%-52s %9s %-6s %-36s %9s %7s  %-22s %s' "$1" "${2:-n/a}" "$3" "$4" "${5:-n/a}" "${6:--}" "$7" "${8:--}")"); }

# Converter, per picture size: AVX2 (or the path chosen) vs libswscale and vs memcpy output.
if [ -s "$logs/render.txt" ]; then
  while read -r size best sws best_gbs memcpy_gbs; do
    row "converter $size, ms per picture" "$best" ms "libswscale bgr24, ms" "$sws" "$(ratio "$sws" "$best")x" \
      ">= 2x faster" "$(verdict "$(ratio "$sws" "$best")" ">=" 2)"
    row "converter $size, GB/s of output" "$best_gbs" GB/s "memcpy of the output, GB/s" "$memcpy_gbs" \
      "$(awk -v a="$best_gbs" -v b="$memcpy_gbs" 'BEGIN { printf "%.0f%%", 100 * a / b }')" ">= 40% of memcpy" \
      "$(verdict "$(ratio "$best_gbs" "$memcpy_gbs")" ">=" 0.40)"
  done < <(awk '/^size / { on = 1; next } on && /^[0-9]+x[0-9]+ / { print $1, $8, $11, $9, $15 } on && /^$/ { on = 0 }' \
             "$logs/render.txt")
  decode=$(awk '/^H.264 decode/ { print $(NF) }' "$logs/render.txt")
  draw=$(awk '/^SubmitFrame \+ Draw, layout 2/ { print $6; exit }' "$logs/render.txt")
  row "display SubmitFrame+Draw, layout 2, ms" "$draw" ms "libavcodec decode 704x480, ms" "$decode" \
    "$(ratio "$draw" "$decode")" "<= 0.25 of the decode" "$(verdict "$(ratio "$draw" "$decode")" "<=" 0.25)"
fi

# Dispatcher framing vs memcpy of the same bytes (16 kB records).
if [ -s "$logs/dispatcher.txt" ]; then
  gbs() { awk -F, -v n="\"$1\"" '$1 == n { printf "%.2f", $6 / 1e9 }' "$logs/dispatcher.txt"; }
  for size in 4096 16384 65536; do
    d=$(gbs "BM_DispatcherFramesMedia/$size"); m=$(gbs "BM_MemcpySameBytes/$size")
    row "dispatcher framing, ${size} B records, GB/s" "$d" GB/s "memcpy same bytes, GB/s" "$m" \
      "$(awk -v a="$d" -v b="$m" 'BEGIN { if (b > 0) printf "%.0f%%", 100 * a / b }')" "(no goal: shown)" "-"
  done
fi

# Simulator frames per core vs four live groups (still scene) or one stream (camera scene) in
# real time.
if [ -s "$logs/recorder.txt" ]; then
  while read -r what fps need; do
    case "$what" in
      *camera*) peer="one camera stream needs, f/s" ;;
      *) peer="four live groups need, f/s" ;;
    esac
    row "simulator ${what//_/ }, frames/s per core" "$fps" "f/s" "$peer" "$need" "$(ratio "$fps" "$need")x" \
      ">= 1x (real time)" "$(verdict "$(ratio "$fps" "$need")" ">=" 1)"
  done < <(awk -F': *' '/frames\/s per core/ {
             split($1, w, " +"); what = w[1]; if ($1 ~ /\+audio/) what = what "+audio"
             if ($1 ~ /camera/) what = what "_camera_" w[2]
             split($2, f, " "); need = $2; sub(/.* needs? +/, "", need); split(need, n, " ")
             print what, f[1], n[1] }' "$logs/recorder.txt")
fi

# A row of a live path log LOG for STD (NTSC or PAL): its CPU per picture with no pacing wait
# beside a bare decode of the same units, against the goal of at most 1.15x.
live_path_row() {
  local label="$1" lp="$2" std="$3" bare live
  bare=$(awk -v s="$std" '/^\(a\)/ { on = 1 } /^\(b\)/ { on = 0 } on && $1 == s && /bare libavcodec decode/ { print $5 }' "$lp")
  live=$(awk -v s="$std" '/^\(a\)/ { on = 1 } /^\(b\)/ { on = 0 } on && $1 == s && /live path, no pacing wait/ { print $(NF-4) }' "$lp")
  row "$label" "$live" ms "bare libavcodec decode, ms" "$bare" \
    "$(ratio "$live" "$bare")x" "<= 1.15x bare decode" "$(verdict "$(ratio "$live" "$bare")" "<=" 1.15)"
}

# Live path: CPU per picture vs bare decode, pacing, allocations, resident memory. Figures
# printed as FIGURE lines are taken as they are; otherwise they are read from its tables.
if grep -q '^FIGURE' "$logs/live_path.txt" 2>/dev/null; then
  while read -r _ name value unit peer peer_value; do
    row "live path: $name" "$value" "$unit" "$peer" "$peer_value" "$(ratio "$value" "$peer_value")" "" "-"
  done < <(grep '^FIGURE' "$logs/live_path.txt")
elif grep -q '^(a)' "$logs/live_path.txt" 2>/dev/null; then
  lp="$logs/live_path.txt"
  for std in NTSC PAL; do live_path_row "live path $std, CPU ms/picture (no pacing wait)" "$lp" "$std"; done
  for std in NTSC PAL; do
    for what in "live arrival" "queued ahead"; do
      p99=$(awk -v s="$std" -v w="$what" '/^\(b\)/ { on = 1 } /^\(c\)/ { on = 0 } on && $1 == s && index($0, w) { print $(NF-4) }' "$lp")
      row "pacing $std, $what, p99, ms" "$p99" ms "goal, ms" 2 "$(ratio "$p99" 2)" "<= 2 ms" "$(verdict "$p99" "<=" 2)"
      # The same without the interval that starts at each key frame (one in a group).
      p99=$(awk -v s="$std" -v w="$what" '/^\(b\)/ { on = 1 } /^\(c\)/ { on = 0 } on && $1 == s && index($0, w) { print $(NF-1) }' "$lp")
      row "pacing $std, $what, p99 not after key, ms" "$p99" ms "goal, ms" 2 "$(ratio "$p99" 2)" "<= 2 ms" \
        "$(verdict "$p99" "<=" 2)"
    done
  done
  while read -r std what allocs; do
    row "heap allocations per picture, $std $what" "$allocs" count "goal" 0 "-" "0 in steady state" "$(verdict "$allocs" "==" 0)"
  done < <(awk '/^\(c\)/ { on = 1; next } /^\(d\)/ { on = 0 } on && ($1 == "NTSC" || $1 == "PAL") && /live arrival/ {
              printf "%s ", $1; for (i = 2; i <= NF - 2; ++i) printf "%s%s", $i, (i < NF - 2 ? "_" : " "); print $(NF-1) }' "$lp")
  rss=$(awk '/^\(d\)/ { on = 1 } on && / MB$/ && $2 > 0 { if (first == "") first = $(NF-1); last = $(NF-1) } END { if (first != "") print first, last }' "$lp")
  if [ -n "$rss" ]; then
    read -r rss_first rss_last <<<"$rss"
    row "live run resident memory at the end, MB" "$rss_last" MB "at the first sample with video, MB" "$rss_first" \
      "$(ratio "$rss_last" "$rss_first")x" "(no growth expected)" "-"
  fi
else
  rows+=("live path: not measured ($(head -n1 "$logs/live_path.txt" 2>/dev/null || echo 'no output'))")
fi

# The camera scene beside the still one: CPU per picture against a bare decode of the same
# units, NTSC, PAL and 1920x1080; at 1920x1080 also the live run's pictures shown against sent
# and against the frames due in real time.
for log in live_path_camera live_path_1080p; do
  lp="$logs/$log.txt"
  [ -s "$lp" ] || continue
  size=""
  if [ "$log" = live_path_1080p ]; then size=" 1920x1080"; fi
  for std in NTSC PAL; do live_path_row "live path camera $std$size, CPU ms/picture" "$lp" "$std"; done
  if [ "$log" = live_path_1080p ]; then
    counts=$(awk '/^\(d\)/ { on = 1 } on && / MB$/ && $2 > 0 { shown = $2; sent = $3; due = $4 } END { if (shown != "") print shown, sent, due }' "$lp")
    if [ -n "$counts" ]; then
      read -r shown sent due <<<"$counts"
      row "1080p camera live run, pictures shown" "$shown" count "video records sent" "$sent" "$(ratio "$shown" "$sent")" \
        "every picture sent shown" "$(verdict "$shown" ">=" "$sent")"
      row "1080p camera live run, pictures shown" "$shown" count "frames due at 29.97/s" "$due" "$(ratio "$shown" "$due")" \
        ">= 0.99 (real time)" "$(verdict "$(ratio "$shown" "$due")" ">=" 0.99)"
    fi
  fi
done

# Glass-to-glass delay per scene and recorder clock: p99 against one frame interval plus one bare
# decode of the scene, the trend of p50 and of the record queue (first against last minute or
# fifth of the run), the pacing.
for glass_to_glass in glass_to_glass glass_to_glass_pal; do
  [ -s "$logs/$glass_to_glass.txt" ] || continue
  for run in $(awk '$1 == "FIGURE" && $2 ~ /^g2g_p99_/ { sub(/^g2g_p99_/, "", $2); print $2 }' "$logs/$glass_to_glass.txt"); do
    what="${run//_/ }"
    v=$(figure "$glass_to_glass" "g2g_p99_$run" 3); p=$(figure "$glass_to_glass" "g2g_p99_$run" 6)
    row "glass to glass $what, p99, ms" "$v" ms "one frame + one bare decode, ms" "$p" "$(ratio "$v" "$p")" \
      "<= 1 frame + 1 decode" "$(verdict "$v" "<=" "$p")"
    v=$(figure "$glass_to_glass" "g2g_max_$run" 3); p=$(figure "$glass_to_glass" "g2g_max_$run" 6)
    row "glass to glass $what, max, ms" "$v" ms "p50, ms" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
    v=$(figure "$glass_to_glass" "g2g_p50_trend_$run" 3); p=$(figure "$glass_to_glass" "g2g_p50_trend_$run" 6)
    row "glass to glass $what, p50 at the end, ms" "$v" ms "p50 at the start, ms" "$p" "$(ratio "$v" "$p")" \
      "no rise (<= start + 5 ms)" "$(verdict "$v" "<=" "$(awk -v p="$p" 'BEGIN { print p + 5 }')")"
    v=$(figure "$glass_to_glass" "g2g_queue_trend_$run" 3); p=$(figure "$glass_to_glass" "g2g_queue_trend_$run" 6)
    row "record queue $what, mean at the end" "$v" count "mean at the start" "$p" "-" \
      "no rise (<= start + 1)" "$(verdict "$v" "<=" "$(awk -v p="$p" 'BEGIN { print p + 1 }')")"
    v=$(figure "$glass_to_glass" "g2g_queue_max_$run" 3)
    row "record queue $what, most records waiting" "$v" count "" "" "-" "(shown)" "-"
    v=$(figure "$glass_to_glass" "g2g_pacing_p99_$run" 3); p=$(figure "$glass_to_glass" "g2g_pacing_p99_$run" 6)
    row "pacing $what, p99, ms" "$v" ms "the recorder's sends, p99, ms" "$p" "$(ratio "$v" "$p")" "<= 2 ms" \
      "$(verdict "$v" "<=" 2)"
  done
done

# Waiting for video.
if [ -s "$logs/viewer.txt" ]; then
  for n in connect_first_picture group_change_first_picture; do
    for s in mean max; do
      v=$(figure viewer "${n}_$s" 3); limit=$(figure viewer "${n}_$s" 6)
      row "${n//_/ } ($s), ms" "$v" ms "one group of pictures + 200 ms" "$limit" "$(ratio "$v" "$limit")" \
        "<= 1 GOP + 200 ms" "$(verdict "$v" "<=" "$limit")"
    done
  done
fi

# The window thread never waits: the longest any tick of the probe on its event loop came late.
if [ -s "$logs/event_loop.txt" ]; then
  v=$(awk '/^event loop longest stall, ms / { print $NF }' "$logs/event_loop.txt")
  row "event loop longest stall, ms" "$v" ms "goal, ms" 50 "$(ratio "$v" 50)" "< 50 ms" "$(verdict "$v" "<" 50)"
fi

# The timeline strip's cost per frame over four panes, at 880x660 and in full screen.
if [ -s "$logs/render.txt" ]; then
  for size in 880x660 1920x1080; do
    v=$(figure render "timeline_strip_$size" 3); g=$(figure render "timeline_strip_$size" 6)
    row "timeline strip at $size, ms per frame" "$v" ms "goal, ms" "$g" "$(ratio "$v" "$g")" "<= $g ms" "$(verdict "$v" "<=" "$g")"
  done
fi

# The playback controls: the shown time per wall second as a share of the speed asked, the
# share of pictures shown and their spacing at the slow speeds, the steps, jumps and reverse.
if [ -s "$logs/playback.txt" ]; then
  for sp in 2x 4x 8x 16x 1_2x 1_4x 1_8x; do
    v=$(figure playback "speed_${sp}_of_speed" 3); q=$(figure playback "speed_${sp}_queued_mean" 3)
    # Short of the speed with the record queue all but empty: the in-process simulator, which
    # shares the two cores, sent no faster; the viewer was waiting for it.
    row "playback ${sp//_//}, shown time / asked" "$v" x "speed asked" 1 "$(ratio "$v" 1)" "0.98 .. 1.02"       "$(awk -v v="$v" -v q="$q" 'BEGIN { if (v == "") print "-"; else if (v >= 0.98 && v <= 1.02) print "met"; else if (q != "" && q < 2) print "NOT met (simulator sent slower)"; else print "NOT met" }')"
    v=$(figure playback "speed_${sp}_shown_share" 3)
    case "$sp" in
      8x|16x) row "playback ${sp//_//}, pictures shown / in span" "$v" share "pictures in the span" 1 "$(ratio "$v" 1)"                 "(shown)" "-" ;;
      *) row "playback ${sp//_//}, pictures shown / in span" "$v" share "pictures in the span" 1 "$(ratio "$v" 1)"            "every picture" "$(verdict "$v" ">=" 0.999)" ;;
    esac
  done
  for sp in 1_2x 1_4x 1_8x; do
    v=$(figure playback "speed_${sp}_spacing_p99" 3)
    row "playback ${sp//_//}, spacing error p99, ms" "$v" ms "goal, ms" 2 "$(ratio "$v" 2)" "<= 2 ms" "$(verdict "$v" "<=" 2)"
  done
  for f in "step_forward_p95:step forward, p95, ms" "step_back_inside_p95:step back inside a group, p95, ms"            "step_back_across_p95:step back across a group start, p95, ms"            "jump_first_picture_p95:jump, key to first picture, p95, ms"            "goto_first_picture_p95:timeline click to first picture, p95, ms"; do
    name=${f%%:*}; label=${f#*:}
    v=$(figure playback "$name" 3); limit=$(awk -v l="$(figure playback "$name" 6)" 'BEGIN { if (l != "") printf "%g", l }')
    row "$label" "$v" ms "goal, ms" "$limit" "$(ratio "$v" "$limit")" "< $limit ms" "$(verdict "$v" "<" "$limit")"
  done
  v=$(figure playback jump_landing_off_max 3)
  row "jump landing, farthest from the moment, s" "$v" s "goal, s" 1 "$(ratio "$v" 1)" "<= 1 s" "$(verdict "$v" "<=" 1)"
  v=$(figure playback reverse_1x_of_speed 3)
  row "reverse 1x, shown time back / wall time" "$v" x "speed asked" 1 "$(ratio "$v" 1)" "0.95 .. 1.05"     "$(awk -v v="$v" 'BEGIN { if (v == "") print "-"; else print (v >= 0.95 && v <= 1.05) ? "met" : "NOT met" }')"
  for size in 704x480 1920x1080; do
    v=$(figure playback "kept_group_bytes_$size" 3); p=$(figure playback "kept_group_bytes_$size" 6)
    row "kept pictures, group of 30 at $size, bytes" "$v" bytes "bound, bytes" "$p" "$(ratio "$v" "$p")" "<= bound" "$(verdict "$v" "<=" "$p")"
    v=$(figure playback "kept_copy_ms_$size" 3); p=$(figure playback "kept_copy_ms_$size" 6)
    row "kept pictures, copy of one at $size, ms" "$v" ms "bare decode, ms" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  done
fi

# Export speed as a multiple of real time, beside the bare decode and the encoder alone.
if [ -s "$logs/export.txt" ]; then
  v=$(figure export export_group_x 3); p=$(figure export export_group_x 6)
  row "export NTSC group, x real time" "$v" x "bare libavcodec decode, x real time" "$p" "$(ratio "$v" "$p")" \
    ">= 3x real time" "$(verdict "$v" ">=" 3)"
  v=$(figure export export_group_vs_encoder_x 3); p=$(figure export export_group_vs_encoder_x 6)
  row "export NTSC group, x real time" "$v" x "encoder alone 704x480, x real time" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  v=$(figure export export_camera_x 3); p=$(figure export export_camera_vs_encoder_x 6)
  g=$(figure export export_group_x 3)
  row "export one camera, x real time" "$v" x "encoder alone 352x240, x real time" "$p" "$(ratio "$v" "$p")" \
    "faster than the group" "$(verdict "$(ratio "$v" "$g")" ">=" 1)"
fi

# The whole program beside ffplay.
if [ -s "$logs/program.txt" ]; then
  ps=$(figure program program_seconds 3)
  if [ -n "$ps" ]; then program_seconds=$ps; fi
  v=$(figure program program_cpu_seconds 3); p=$(figure program program_cpu_seconds 6)
  row "whole viewer, CPU s over ${program_seconds} s" "$v" s "ffplay, same stream, CPU s" "$p" "$(ratio "$v" "$p")" \
    "below ffplay's" "$(verdict "$(ratio "$v" "$p")" "<" 1)"
  v=$(figure program program_cpu_seconds_vs_sdl_software 3); p=$(figure program program_cpu_seconds_vs_sdl_software 6)
  row "whole viewer, CPU s over ${program_seconds} s" "$v" s "ffplay, SDL software renderer, CPU s" "$p" "$(ratio "$v" "$p")" \
    "below ffplay's" "$(verdict "$(ratio "$v" "$p")" "<" 1)"
  v=$(figure program program_peak_rss 3); p=$(figure program program_peak_rss 6)
  row "whole viewer, peak resident, MB" "$v" MB "ffplay, peak resident, MB" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  v=$(figure program program_peak_rss_vs_sdl_software 3); p=$(figure program program_peak_rss_vs_sdl_software 6)
  row "whole viewer, peak resident, MB" "$v" MB "ffplay, SDL software renderer, MB" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  v=$(figure program program_pictures 3); p=$(figure program program_pictures 6)
  row "whole viewer, pictures shown" "$v" count "frames in ${program_seconds} s at 29.97" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  v=$(figure program simulator_cpu_seconds 3)
  row "simulator process CPU meanwhile, s" "$v" s "(not the viewer's)" "" "-" "(shown)" "-"
fi
if [ -s "$logs/program_camera.txt" ]; then
  cs=$(figure program_camera program_seconds 3)
  if [ -n "$cs" ]; then camera_program_seconds=$cs; fi
  v=$(figure program_camera program_cpu_seconds 3); p=$(figure program_camera program_cpu_seconds 6)
  row "camera scene: whole viewer, CPU s over ${camera_program_seconds} s" "$v" s "ffplay, same stream, CPU s" "$p" \
    "$(ratio "$v" "$p")" "<= 0.5 of ffplay's" "$(verdict "$(ratio "$v" "$p")" "<=" 0.5)"
  v=$(figure program_camera program_cpu_seconds_vs_sdl_software 3); p=$(figure program_camera program_cpu_seconds_vs_sdl_software 6)
  row "camera scene: whole viewer, CPU s over ${camera_program_seconds} s" "$v" s "ffplay, SDL software renderer, CPU s" "$p" \
    "$(ratio "$v" "$p")" "<= 0.5 of ffplay's" "$(verdict "$(ratio "$v" "$p")" "<=" 0.5)"
  v=$(figure program_camera program_peak_rss 3); p=$(figure program_camera program_peak_rss 6)
  row "camera scene: whole viewer, peak resident, MB" "$v" MB "ffplay, peak resident, MB" "$p" "$(ratio "$v" "$p")" "(shown)" "-"
  v=$(figure program_camera program_pictures 3); p=$(figure program_camera program_pictures 6)
  row "camera scene: whole viewer, pictures shown" "$v" count "frames in ${camera_program_seconds} s at 29.97" "$p" \
    "$(ratio "$v" "$p")" "(shown)" "-"
fi

echo
echo "=== Summary: $(date -u +%Y-%m-%d), $(( (finished - started) / 60 )) min $(( (finished - started) % 60 )) s of runs," \
     "load average $load_end at the end ($(nproc) cores)"
printf '%-52s %9s %-6s %-36s %9s %7s  %-22s %s\n' figure value unit peer "peer val" ratio goal verdict
for r in "${rows[@]}"; do echo "$r"; done
