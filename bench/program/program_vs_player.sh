#!/usr/bin/env bash
# The whole viewer beside a general-purpose player (ffplay) showing the same live stream, both
# on one virtual X server for the same time: CPU seconds (user + system, every thread) and
# peak resident memory (VmHWM) of each process. The recorder simulator that feeds the viewer
# is a process of its own; its CPU is printed apart and belongs to neither side.
#
#   bench/program/program_vs_player.sh [--build-dir build] [--seconds 60] [--scene still|camera]
#
# --scene is the simulator's scene (default still); the player loops the same scene.
#
# Needs the targets orvix_program_run, orvix_stream_to_file and orvix-recorder built in the
# build folder; installs ffmpeg (ffplay) and xvfb with apt-get when they are missing.
# Prints "FIGURE name value unit peer-name peer-value" lines for scripts/bench.sh.
set -euo pipefail

cd "$(dirname "$0")/../.."
build=build
duration=60
scene=still
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --seconds) duration="$2"; shift 2 ;;
    --scene) scene="$2"; shift 2 ;;
    *) echo "usage: $0 [--build-dir DIR] [--seconds S] [--scene still|camera]" >&2; exit 2 ;;
  esac
done
case "$scene" in still|camera) ;; *) echo "program bench: --scene is still or camera" >&2; exit 2 ;; esac
bin="$build/bin"

if [ -z "${ORVIX_PROGRAM_BENCH_INNER:-}" ]; then
  missing=()
  command -v ffplay >/dev/null || missing+=(ffmpeg)
  command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "program bench: installing ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q >/dev/null
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
  fi
  for t in orvix_program_run orvix_stream_to_file orvix-recorder; do
    [ -x "$bin/$t" ] || { echo "program bench: $bin/$t is not built" >&2; exit 1; }
  done
  # One X server for both programs; 24-bit like an ordinary desktop.
  exec env ORVIX_PROGRAM_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$0" --build-dir "$build" --seconds "$duration" --scene "$scene"
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work"
recorder_pid=""
player_pid=""
cleanup() {
  if [ -n "$player_pid" ]; then stop "$player_pid"; fi
  if [ -n "$recorder_pid" ]; then stop "$recorder_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
# CPU seconds (user + system) of a running process; the fields after the command name.
cpu_seconds() {
  local rest
  rest=$(sed 's/^.*) //' "/proc/$1/stat")
  awk -v t="$ticks" '{ printf "%.3f", ($12 + $13) / t }' <<<"$rest"
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# Asks a process to end and waits at most three seconds before ending it outright: ffplay
# can hang in its exit handler when terminated while its threads run.
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 30); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The stream the viewer gets, as a file the player loops.
stream="$work/live.mkv"
"$bin/orvix_stream_to_file" "$stream" 20 "$scene"

# (a) The viewer against the simulator.
"$bin/orvix-recorder" --port 0 --bind 127.0.0.1 --quiet --scene "$scene" >"$work/recorder.out" 2>&1 &
recorder_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$work/recorder.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "program bench: the simulator did not start" >&2; cat "$work/recorder.out" >&2; exit 1; }
viewer_out=$(ORVIX_QUIET=1 "$bin/orvix_program_run" --port "$port" --seconds "$duration")
echo "$viewer_out" | grep -v '^VIEWER '
recorder_cpu=$(cpu_seconds "$recorder_pid")
stop "$recorder_pid"
recorder_pid=""
read -r viewer_cpu viewer_kb viewer_pictures <<<"$(echo "$viewer_out" | awk '/^VIEWER / { print $3, $5, $7 }')"

# (b) The player on the same screen for the same time, stopped at the end: once as it comes
# (SDL picks its renderer; on this X server that is OpenGL drawn in software), once with SDL's
# plain software renderer, the closer match to how the viewer draws.
play() {
  env "$@" ffplay -loglevel error -autoexit -loop 0 -x 704 -y 480 -an "$stream" >"$work/player.out" 2>&1 &
  player_pid=$!
  sleep "$duration"
  if ! kill -0 "$player_pid" 2>/dev/null; then
    echo "program bench: ffplay ended early:" >&2
    cat "$work/player.out" >&2
    exit 1
  fi
  player_cpu=$(cpu_seconds "$player_pid")
  player_kb=$(peak_kb "$player_pid")
  stop "$player_pid"
  player_pid=""
}
play ORVIX_PLAYER=default
player_cpu_default=$player_cpu
player_kb_default=$player_kb
play SDL_RENDER_DRIVER=software
player_cpu_software=$player_cpu
player_kb_software=$player_kb
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "ffplay (same stream from a file, looped, $scene scene), ${duration} s each:"
echo "  SDL's own choice of renderer: CPU ${player_cpu_default} s, peak resident $(mb "$player_kb_default") MB"
echo "  SDL software renderer:        CPU ${player_cpu_software} s, peak resident $(mb "$player_kb_software") MB"
echo "simulator (orvix-recorder, not part of the viewer): CPU ${recorder_cpu} s while the viewer ran"
for which in default software; do
  cpu_of="player_cpu_$which"
  p=${!cpu_of}
  awk -v v="$viewer_cpu" -v p="$p" -v d="$duration" -v w="$which" 'BEGIN {
    printf "viewer CPU / ffplay (%s) CPU: %.2f (%.1f%% vs %.1f%% of one core)\n", w, v / p, 100 * v / d, 100 * p / d }'
done
echo "FIGURE program_cpu_seconds $viewer_cpu s ffplay_cpu_seconds $player_cpu_default"
echo "FIGURE program_cpu_seconds_vs_sdl_software $viewer_cpu s ffplay_software_renderer_cpu_seconds $player_cpu_software"
echo "FIGURE program_peak_rss $(mb "$viewer_kb") MB ffplay_peak_rss $(mb "$player_kb_default")"
echo "FIGURE program_peak_rss_vs_sdl_software $(mb "$viewer_kb") MB ffplay_software_renderer_peak_rss $(mb "$player_kb_software")"
echo "FIGURE program_pictures $viewer_pictures count expected_pictures $(awk -v d="$duration" 'BEGIN { printf "%.0f", d * 30000 / 1001 }')"
echo "FIGURE simulator_cpu_seconds $recorder_cpu s none 0"
echo "FIGURE program_seconds $duration s none 0"
