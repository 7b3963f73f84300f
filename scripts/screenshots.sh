#!/usr/bin/env bash
# Remakes the README's pictures of the viewer from the real program: builds it, runs it on a
# virtual X display against the recorder simulator showing its camera scene (what operators
# see, not the still scene's flat colours), operates it with xdotool and saves the window as
# docs/viewer-live-2x2.png, docs/viewer-live-1up.png, docs/viewer-zoomed.png,
# docs/viewer-shortcuts.png, docs/viewer-statistics.png, docs/viewer-playback.png and
# docs/viewer-timeline.png; then
# orvix-snap's pictures docs/live-2x2.png and docs/live-1up.png; then the screen with a motion
# search's events beside the form, docs/viewer-motion.png.
#
#   bash scripts/screenshots.sh            # builds Release into build/ (ORVIX_BUILD_DIR to change)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVIX_BUILD_DIR:-build}

if [ "${1:-}" != "--on-display" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j"$(nproc)" --target orvix orvix-recorder orvix-snap
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. tests/smoke/viewer_driver.sh

driver_session_start
export QT_QPA_PLATFORM=xcb ORVIX_QUIET=1

driver_start_recorder "$build/bin/orvix-recorder" "$work/recorder.log" --scene camera
driver_program_folder "$build/bin" "$work/program"
driver_write_settings "$work/program/info.ini" "$RECORDER_PORT"
"$work/program/orvix" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"

# save NAME: the window as docs/NAME, palette-reduced to keep the repository small.
save() {
  driver_grab "$work/shot.png"
  convert "$work/shot.png" -strip +dither -colors 256 -define png:compression-level=9 "docs/$1"
  echo "docs/$1: $(stat -c %s "docs/$1") bytes"
}

driver_login 1234
driver_wait_live "$work"
sleep 1
save viewer-live-2x2.png

driver_click "${RECT_SPLIT1[@]}"
sleep 0.5
driver_click "${RECT_CHANNEL3[@]}"
sleep 2
save viewer-live-1up.png

# Four cameras again by a double-click on the video, camera 1 zoomed by the wheel around a point
# of its picture, then the shortcut help (F1) over the whole picture.
xdotool mousemove --sync $((WIN_X + 14 + 320)) $((WIN_Y + 48 + 240)) click --repeat 2 --delay 60 1
sleep 1
xdotool mousemove --sync $((WIN_X + 14 + 120)) $((WIN_Y + 48 + 90)) click 4 click 4 click 4 click 4 click 4
sleep 1
save viewer-zoomed.png
xdotool key Escape
xdotool mousemove --sync $((WIN_X + 440)) $((WIN_Y + 40)) key F1
sleep 1
save viewer-shortcuts.png
xdotool key F1
# The stream statistics over the video (Ctrl+I), once they have a second to count.
xdotool key ctrl+i
sleep 2.5
save viewer-statistics.png
xdotool key ctrl+i

driver_click "${RECT_SEARCH[@]}"
sleep 1
driver_click "${RECT_SEARCH_TIME[@]}"
sleep 2
driver_click "${RECT_PLAY[@]}"
sleep 2
save viewer-playback.png

# The timeline pinned over playback (T), zoomed around the moment played by the wheel over it.
xdotool mousemove --sync $((WIN_X + 440)) $((WIN_Y + 40)) key t
# Around the recording's first moment, where playback began: the bar's left end.
xdotool mousemove --sync $((WIN_X + 14 + 10)) $((WIN_Y + 48 + 432))
for _ in $(seq 26); do xdotool click 4; done
sleep 3
save viewer-timeline.png
xdotool mousemove --sync $((WIN_X + 440)) $((WIN_Y + 40))

driver_click "${RECT_EXIT[@]}"
driver_wait_exit "$viewer_pid" 5 || driver_fail "the viewer did not end after Exit"
viewer_pid=""

# orvix-snap's own pictures: the group of channel 5, and camera 3 alone.
# snap NAME [orvix-snap options]: its picture as docs/NAME.
snap() {
  local name=$1
  shift
  ORVIX_PASSWORD=1234 "$build/bin/orvix-snap" 127.0.0.1 "$RECORDER_PORT" --user admin "$@" --out "$work/snap.png"
  convert "$work/snap.png" -strip +dither -colors 256 -define png:compression-level=9 "docs/$name"
  echo "docs/$name: $(stat -c %s "docs/$name") bytes"
}
snap live-2x2.png --layout 2 --channel 5 --frames 60
snap live-1up.png --layout 1 --channel 3 --frames 60

# Motion search: the viewer again, against a simulator of the events scene; a Ctrl+drag draws
# the lower two thirds of camera 4 as the region while the recording's first moments play,
# Enter takes the proposed ten minutes from the moment shown, and the screen with the list of events beside the form is
# saved as docs/viewer-motion.png once the search is over.
driver_stop_recorder
driver_start_recorder "$build/bin/orvix-recorder" "$work/recorder-events.log" --scene events \
  --clock 2026-01-10T12:00:00 --recording-days 0.05
driver_write_settings "$work/program/info.ini" "$RECORDER_PORT"
"$work/program/orvix" >"$work/viewer-motion.log" 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"
driver_login 1234
driver_wait_live "$work"
driver_click "${RECT_SEARCH[@]}"
sleep 1
driver_click "${RECT_SEARCH_TIME[@]}"
sleep 2
driver_click "${RECT_PLAY[@]}"
sleep 2
xdotool mousemove --sync $((WIN_X + 14 + 330)) $((WIN_Y + 48 + 320)) keydown ctrl mousedown 1 \
  mousemove --sync $((WIN_X + 14 + 630)) $((WIN_Y + 48 + 475)) mouseup 1 keyup ctrl
sleep 1
xdotool key Return
# Ten minutes at several times real time; the list comes when the search is over.
for _ in $(seq 1 240); do
  xdotool search --onlyvisible --name '^Motion: ' >/dev/null 2>&1 && break
  sleep 1
done
results=$(xdotool search --onlyvisible --name '^Motion: ' | head -1) || driver_fail "no list of motion events appeared"
# At the screen's right edge, over the form's right-hand panel.
eval "$(xdotool getwindowgeometry --shell "$results" | grep -E '^WIDTH=')"
xdotool windowmove --sync "$results" $((1024 - WIDTH)) $((WIN_Y + 40))
sleep 1
import -silent -window root "$work/motion.png"
convert "$work/motion.png" -strip +dither -colors 256 -define png:compression-level=9 docs/viewer-motion.png
echo "docs/viewer-motion.png: $(stat -c %s docs/viewer-motion.png) bytes"
driver_click "${RECT_EXIT[@]}"
driver_wait_exit "$viewer_pid" 5 || driver_fail "the viewer did not end after Exit"
viewer_pid=""
