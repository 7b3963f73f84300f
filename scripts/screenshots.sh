#!/usr/bin/env bash
# Remakes the README's pictures of the viewer from the real program: builds it, runs it on a
# virtual X display against the recorder simulator, operates it with xdotool and saves the
# window as docs/viewer-live-2x2.png, docs/viewer-live-1up.png, docs/viewer-zoomed.png,
# docs/viewer-shortcuts.png and docs/viewer-playback.png.
#
#   bash scripts/screenshots.sh            # builds Release into build/ (ORVIX_BUILD_DIR to change)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVIX_BUILD_DIR:-build}

if [ "${1:-}" != "--on-display" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j"$(nproc)" --target orvix orvix-recorder
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. tests/smoke/viewer_driver.sh

driver_session_start
export QT_QPA_PLATFORM=xcb ORVIX_QUIET=1

driver_start_recorder "$build/bin/orvix-recorder" "$work/recorder.log"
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

driver_click "${RECT_SEARCH[@]}"
sleep 1
driver_click "${RECT_SEARCH_TIME[@]}"
sleep 2
driver_click "${RECT_PLAY[@]}"
sleep 2
save viewer-playback.png

driver_click "${RECT_EXIT[@]}"
driver_wait_exit "$viewer_pid" 5 || driver_fail "the viewer did not end after Exit"
viewer_pid=""
