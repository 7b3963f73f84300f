# shellcheck shell=bash disable=SC2034  # the rectangles are used by the scripts that source this file
# Drives the real viewer window on an X display with xdotool and reads its pixels with
# ImageMagick. Sourced by the smoke test, scripts/screenshots.sh and scripts/demo.sh --headless;
# the caller runs on a virtual display (xvfb-run) so no click ever lands on someone's desktop.
#
# Positions are form coordinates (the 880 x 660 window's top-left is 0,0): the same numbers as
# the skin's control rectangles, so a moved window or another screen size changes nothing here.

DRIVER_FORM_W=880
DRIVER_FORM_H=660
# Control rectangles of the form: left top right bottom.
RECT_PASSWORD=(720 180 866 198)
RECT_CONNECT=(27 560 143 592)
RECT_EXIT=(820 14 862 56)
RECT_SPLIT1=(780 450 818 484)
RECT_CHANNEL3=(773 512 813 540)
RECT_SEARCH=(523 560 639 592)
RECT_SEARCH_TIME=(464 610 495 635)
RECT_PLAY=(722 450 760 484)
RECT_VIDEO=(14 48 654 528)

driver_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# driver_start_recorder RECORDER LOG [flags...]: starts the simulator on a free port.
# Sets RECORDER_PID and RECORDER_PORT.
driver_start_recorder() {
  local recorder=$1 log=$2
  shift 2
  "$recorder" --port 0 --quiet "$@" >"$log" 2>&1 &
  RECORDER_PID=$!
  RECORDER_PORT=""
  local _
  for _ in $(seq 1 100); do
    RECORDER_PORT=$(head -1 "$log" | grep -o 'port [0-9]*' | awk '{print $2}' || true)
    [ -n "$RECORDER_PORT" ] && return 0
    kill -0 "$RECORDER_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$log" >&2
  driver_fail "the recorder simulator did not report its port"
}

driver_stop_recorder() {
  [ -n "${RECORDER_PID:-}" ] || return 0
  kill "$RECORDER_PID" 2>/dev/null || true
  wait "$RECORDER_PID" 2>/dev/null || true
  RECORDER_PID=""
}

# driver_program_folder FROM TO: a folder the viewer can run from without touching FROM.
# The viewer looks for its skin library, img/ and info.ini in the folder of its executable as
# the kernel reports it, which resolves symbolic links; so the executable is copied and only
# the library and the pictures are linked. The build tree's marker goes with it, so the copy
# keeps its settings beside itself as the built program does.
driver_program_folder() {
  local from=$1 to=$2
  mkdir -p "$to"
  cp "$from/orvix" "$to/orvix"
  cp "$from/orvix-build-tree" "$to/orvix-build-tree"
  ln -sfn "$(readlink -f "$from/libOrvixSkinDll.so")" "$to/libOrvixSkinDll.so"
  ln -sfn "$(readlink -f "$from/img")" "$to/img"
}

# driver_write_settings FILE PORT: the address, port and ID the viewer fills its edits with.
# The comment line goes away only when the viewer rewrites the file.
driver_write_settings() {
  printf '; written before the run\n[system]\nip=127.0.0.1\nport=%s\nid=admin\n' "$2" >"$1"
}

# driver_find_window PID: waits for the viewer's window (up to 15 s) and sets WIN_ID, WIN_X, WIN_Y.
driver_find_window() {
  local pid=$1 _ X Y
  WIN_ID=""
  for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || driver_fail "the viewer ended before showing its window"
    WIN_ID=$(xdotool search --onlyvisible --pid "$pid" --name '^Orvix$' 2>/dev/null | head -1 || true)
    [ -n "$WIN_ID" ] && break
    sleep 0.1
  done
  [ -n "$WIN_ID" ] || driver_fail "no window named Orvix appeared"
  eval "$(xdotool getwindowgeometry --shell "$WIN_ID" | grep -E '^(X|Y)=')"
  WIN_X=$X
  WIN_Y=$Y
  # The first paint follows the map; give the form a moment to take input.
  sleep 0.5
}

# driver_click L T R B: a left click in the middle of a form rectangle.
driver_click() {
  xdotool mousemove --sync $((WIN_X + ($1 + $3) / 2)) $((WIN_Y + ($2 + $4) / 2)) click 1
}

# driver_login PASSWORD: types the password and presses Connect; address, port and ID come
# from info.ini.
driver_login() {
  driver_click "${RECT_PASSWORD[@]}"
  sleep 0.2
  xdotool type --delay 30 "$1"
  driver_click "${RECT_CONNECT[@]}"
}

# driver_grab OUT: the window's 880 x 660 pixels as a PNG.
driver_grab() {
  import -silent -window root -crop "${DRIVER_FORM_W}x${DRIVER_FORM_H}+${WIN_X}+${WIN_Y}" +repage "$1"
}

# driver_crop IN L T R B OUT: one form rectangle of a window picture.
driver_crop() {
  convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage "$6"
}

# driver_colours PNG: how many distinct colours the picture holds.
driver_colours() {
  convert "$1" -format '%k' info:
}

# driver_changed_pixels A B: how many pixels differ between two pictures of one size.
driver_changed_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# driver_grey_share PNG: the share of pixels (0..1) in the grey of an idle display, RGB 102.
driver_grey_share() {
  convert "$1" -fill black +opaque 'rgb(102,102,102)' -fill white -opaque 'rgb(102,102,102)' -format '%[fx:mean]' info:
}

# driver_wait_live TMPDIR: waits (up to 20 s) until the video area shows pictures: an idle
# display is plain grey, decoded camera pictures with their titles and scaling hold many
# colours. A message box over an idle display has colours too, hence the grey share.
driver_wait_live() {
  local dir=$1 _ colours=0 grey=1
  for _ in $(seq 1 40); do
    driver_grab "$dir/wait.png"
    driver_crop "$dir/wait.png" "${RECT_VIDEO[@]}" "$dir/wait-video.png"
    colours=$(driver_colours "$dir/wait-video.png")
    grey=$(driver_grey_share "$dir/wait-video.png")
    [ "$colours" -ge 200 ] && awk -v g="$grey" 'BEGIN { exit !(g < 0.5) }' && return 0
    sleep 0.5
  done
  driver_fail "the video area never came alive ($colours colours, grey share $grey)"
}

# driver_wait_exit PID SECONDS: true once the process has ended.
driver_wait_exit() {
  local pid=$1 limit=$(($2 * 10)) _
  for _ in $(seq 1 "$limit"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# A session of one viewer and one simulator: sets `work` (a temporary folder) and
# `viewer_pid` (to be set by the caller once the viewer runs), and on exit stops both and
# removes the folder. With DRIVER_SHOW_LOGS=1 a failing exit first prints both programs' output.
driver_session_start() {
  work=$(mktemp -d)
  viewer_pid=""
  trap driver_session_end EXIT
}

driver_session_end() {
  local code=$?
  if [ "${DRIVER_SHOW_LOGS:-0}" = 1 ] && [ "$code" -ne 0 ] && [ -d "$work" ]; then
    echo "--- viewer output"; cat "$work/viewer.log" 2>/dev/null || true
    echo "--- recorder output"; cat "$work/recorder.log" 2>/dev/null || true
  fi
  if [ -n "$viewer_pid" ] && kill -0 "$viewer_pid" 2>/dev/null; then
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
  fi
  driver_stop_recorder
  rm -rf "$work"
}
