#!/usr/bin/env bash
# The real viewer on a virtual X display against the recorder simulator, driven like an
# operator: type the password, press Connect, see live pictures move, press Exit, and find the
# settings written without the password.
#
#   viewer_smoke.sh --program-dir DIR --recorder PATH    # a build: DIR holds orvix, the skin library, img/
#   viewer_smoke.sh --installed PATH --recorder PATH     # the installed program (bin/orvix)
#
# The build's own folder is never written: the viewer runs from a copy in a temporary folder.
# The installed program runs with a temporary home, where it keeps the user's info.ini.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVIX_SMOKE_ON_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "viewer_smoke: xvfb-run is missing (apt package xvfb)" >&2; exit 1; }
  export ORVIX_SMOKE_ON_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. "$here/viewer_driver.sh"

program_dir="" installed="" recorder=""
while [ $# -gt 0 ]; do
  case $1 in
    --program-dir) program_dir=$2; shift 2 ;;
    --installed) installed=$2; shift 2 ;;
    --recorder) recorder=$2; shift 2 ;;
    *) driver_fail "unknown argument $1" ;;
  esac
done
[ -n "$recorder" ] || driver_fail "--recorder is required"
[ -n "$program_dir" ] || [ -n "$installed" ] || driver_fail "--program-dir or --installed is required"

started=$(date +%s.%N)
DRIVER_SHOW_LOGS=1
driver_session_start

# The window system, not the offscreen platform a test run may have asked for.
export QT_QPA_PLATFORM=xcb
export ORVIX_QUIET=1

driver_start_recorder "$recorder" "$work/recorder.log"

if [ -n "$program_dir" ]; then
  driver_program_folder "$program_dir" "$work/program"
  settings=$work/program/info.ini
  driver_write_settings "$settings" "$RECORDER_PORT"
  "$work/program/orvix" >"$work/viewer.log" 2>&1 &
  viewer_pid=$!
else
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/config
  mkdir -p "$XDG_CONFIG_HOME/orvix"
  settings=$XDG_CONFIG_HOME/orvix/info.ini
  driver_write_settings "$settings" "$RECORDER_PORT"
  "$installed" >"$work/viewer.log" 2>&1 &
  viewer_pid=$!
fi

driver_find_window "$viewer_pid"
driver_grab "$work/before.png"
driver_crop "$work/before.png" "${RECT_VIDEO[@]}" "$work/before-video.png"
idle_colours=$(driver_colours "$work/before-video.png")

driver_login 1234
driver_wait_live "$work"
driver_grab "$work/live1.png"
sleep 1
driver_grab "$work/live2.png"
driver_crop "$work/live1.png" "${RECT_VIDEO[@]}" "$work/video1.png"
driver_crop "$work/live2.png" "${RECT_VIDEO[@]}" "$work/video2.png"
colours=$(driver_colours "$work/video1.png")
changed=$(driver_changed_pixels "$work/video1.png" "$work/video2.png")
grey=$(driver_grey_share "$work/video1.png")

driver_click "${RECT_EXIT[@]}"
exited=yes
driver_wait_exit "$viewer_pid" 5 || exited=no
status=0
if [ "$exited" = yes ]; then
  wait "$viewer_pid" || status=$?
  viewer_pid=""
fi

echo "idle video area: $idle_colours colours; live: $colours colours, $changed pixels changed in 1 s," \
  "grey share $grey; ended after Exit: $exited (status $status)"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
[ "$idle_colours" -le 4 ] || fail "the idle display should be plain grey, it has $idle_colours colours"
[ "$colours" -ge 200 ] || fail "live video should hold many colours, it has $colours"
awk -v g="$grey" 'BEGIN { exit !(g < 0.5) }' || fail "live video is mostly the idle grey ($grey)"
[ "$changed" -ge 100 ] || fail "live video should move within a second, $changed pixels changed"
if [ "$exited" = yes ] && [ "$status" -eq 0 ]; then
  written=$(tr '\n' ' ' <"$settings")
  if grep -q '^;' "$settings"; then fail "Exit should rewrite info.ini: $written"; fi
  grep -qx 'ip=127.0.0.1' "$settings" || fail "info.ini should keep the address: $written"
  grep -qx "port=$RECORDER_PORT" "$settings" || fail "info.ini should keep the port: $written"
  grep -qx 'id=admin' "$settings" || fail "info.ini should keep the ID: $written"
  if [ "$(grep -c = "$settings")" -ne 3 ] || grep -q '=1234$' "$settings"; then
    fail "info.ini should hold the address, port and ID only, never the password: $written"
  fi
else
  fail "the viewer should end within 5 s of Exit with status 0 (ended: $exited, status $status)"
fi
[ "$failures" -eq 0 ] || exit 1
echo "viewer smoke test passed in $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s"
