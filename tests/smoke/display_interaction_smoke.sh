#!/usr/bin/env bash
# The work on the video on the real window, on a virtual X display against the recorder
# simulator, with real mouse and keyboard events from xdotool: a double-click shows one camera
# and another shows four again, F freezes the picture by its key, the wheel zooms the pane under
# the pointer, Ctrl+S saves the display as a PNG, F11 shows the video alone on the screen and Esc
# gives the form back as it was.
#
#   display_interaction_smoke.sh --program-dir DIR --recorder PATH
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVIX_SMOKE_ON_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "display_interaction_smoke: xvfb-run is missing (apt package xvfb)" >&2; exit 1; }
  export ORVIX_SMOKE_ON_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. "$here/viewer_driver.sh"

program_dir="" recorder=""
while [ $# -gt 0 ]; do
  case $1 in
    --program-dir) program_dir=$2; shift 2 ;;
    --recorder) recorder=$2; shift 2 ;;
    *) driver_fail "unknown argument $1" ;;
  esac
done
[ -n "$recorder" ] && [ -n "$program_dir" ] || driver_fail "--program-dir and --recorder are required"

DRIVER_SHOW_LOGS=1
driver_session_start
export QT_QPA_PLATFORM=xcb ORVIX_QUIET=1

driver_start_recorder "$recorder" "$work/recorder.log"
driver_program_folder "$program_dir" "$work/program"
driver_write_settings "$work/program/info.ini" "$RECORDER_PORT"
"$work/program/orvix" --snapshot-dir "$work/shots" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"
driver_login 1234
driver_wait_live "$work"

# Points of the video area in form coordinates: the centres of the four panes.
video_left=${RECT_VIDEO[0]} video_top=${RECT_VIDEO[1]}
pane_x() { echo $((video_left + 160 + 320 * ($1 % 2))); }
pane_y() { echo $((video_top + 120 + 240 * ($1 / 2))); }
point() { xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2)); }

# The white line between the left and right panes exists only with four panes: its share of
# white pixels in a column at the video's middle.
middle_white() {
  driver_grab "$work/middle.png"
  convert "$work/middle.png" -crop "1x200+$((video_left + 320))+$((video_top + 10))" +repage \
    -fill black +opaque white -fill white -opaque white -format '%[fx:mean]' info:
}
four_panes() { awk -v w="$(middle_white)" 'BEGIN { exit !(w > 0.95) }'; }

four_panes || driver_fail "the live video does not start in four panes"
point "$(pane_x 2)" "$(pane_y 2)"
xdotool click --repeat 2 --delay 60 1
sleep 0.7
four_panes && driver_fail "a double-click on a pane did not show one camera"
xdotool click --repeat 2 --delay 60 1
sleep 0.7
four_panes || driver_fail "a double-click on the one camera did not show four again"

# Frozen, the picture stays still: only what the operator does changes it.
point 440 40  # over the form, away from the edits: the form has the keys
xdotool key f
sleep 1
driver_grab "$work/frozen.png"
point "$(pane_x 0)" "$(pane_y 0)"
xdotool click 4 click 4 click 4
sleep 0.5
driver_grab "$work/zoomed.png"
crop_pane() { driver_crop "$1" $((video_left + 320 * ($2 % 2) + 4)) $((video_top + 240 * ($2 / 2) + 30)) \
  $((video_left + 320 * ($2 % 2) + 316)) $((video_top + 240 * ($2 / 2) + 200)) "$3"; }
crop_pane "$work/frozen.png" 0 "$work/p0a.png"
crop_pane "$work/zoomed.png" 0 "$work/p0b.png"
crop_pane "$work/frozen.png" 1 "$work/p1a.png"
crop_pane "$work/zoomed.png" 1 "$work/p1b.png"
zoomed=$(driver_changed_pixels "$work/p0a.png" "$work/p0b.png")
others=$(driver_changed_pixels "$work/p1a.png" "$work/p1b.png")
[ "${zoomed%%.*}" -gt 1000 ] || driver_fail "the wheel did not zoom the pane under the pointer ($zoomed pixels changed)"
[ "${others%%.*}" -eq 0 ] || driver_fail "the wheel changed another pane ($others pixels)"

# Ctrl+S: the display as shown, 640 x 480.
xdotool key ctrl+s
for _ in $(seq 1 50); do
  shot=$(ls "$work/shots"/orvix-*-cam01-04.png 2>/dev/null | head -1 || true)
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || driver_fail "Ctrl+S saved no snapshot"
[ "$(identify -format '%wx%h' "$shot")" = 640x480 ] || driver_fail "the snapshot is not 640x480"

# F11: the video alone on the whole screen; Esc: the form as it was.
driver_grab "$work/form-before.png"
xdotool key F11
full=""
for _ in $(seq 1 50); do
  for w in $(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w" | awk '/Geometry/ { print $2 }')
    [ "$geometry" = 1024x768 ] && full=$w
  done
  [ -n "$full" ] && break
  sleep 0.1
done
[ -n "$full" ] || driver_fail "F11 did not show the video on the whole screen"
sleep 0.5
xdotool key Escape
sleep 1
driver_grab "$work/form-after.png"
changed=$(driver_changed_pixels "$work/form-before.png" "$work/form-after.png")
[ "${changed%%.*}" -eq 0 ] || driver_fail "Esc did not give the form back as it was ($changed pixels differ)"

driver_click "${RECT_EXIT[@]}"
driver_wait_exit "$viewer_pid" 5 || driver_fail "the viewer did not end after Exit"
viewer_pid=""
echo "display interaction smoke: one camera and back, zoom, snapshot, full screen and back"
