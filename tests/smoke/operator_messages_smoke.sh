#!/usr/bin/env bash
# The real viewer on a virtual X display where something stands in the operator's way, driven
# like an operator: a missing skin library is told in a box and the program ends once the box
# is closed; settings that Exit cannot write are told in a box that lets the operator stay or
# close; and the debug key, typed with and without Shift into an edit, asks "Debug On?" and
# never reaches the edit.
#
#   operator_messages_smoke.sh --program-dir DIR    # DIR holds orvix, the skin library, img/
#
# The build's own folder is never written: the viewer runs from copies in a temporary folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVIX_SMOKE_ON_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "operator_messages_smoke: xvfb-run is missing (apt package xvfb)" >&2; exit 1; }
  export ORVIX_SMOKE_ON_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. "$here/viewer_driver.sh"

program_dir=""
while [ $# -gt 0 ]; do
  case $1 in
    --program-dir) program_dir=$2; shift 2 ;;
    *) driver_fail "unknown argument $1" ;;
  esac
done
[ -n "$program_dir" ] || driver_fail "--program-dir is required"

RECT_ID=(720 159 866 177)

DRIVER_SHOW_LOGS=1
driver_session_start
export QT_QPA_PLATFORM=xcb
export ORVIX_QUIET=1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# windows_of PID: the visible windows of the viewer, one "id width height" a line.
windows_of() {
  local id W H
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(WIDTH|HEIGHT)=')"
    echo "$id $WIDTH $HEIGHT"
  done
}

# wait_for_box PID: waits (up to 10 s) for a message box, a window smaller than the form; sets BOX.
wait_for_box() {
  local _ id w h
  BOX=""
  for _ in $(seq 1 100); do
    while read -r id w h; do
      [ -n "$id" ] && [ "$w" -lt "$DRIVER_FORM_W" ] && BOX=$id
    done < <(windows_of "$1")
    [ -n "$BOX" ] && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# click L T R B: driver_click from elsewhere; a move with --sync to where the pointer already
# is waits for a move that never comes.
click() {
  xdotool mousemove 1 1
  driver_click "$@"
}

# answer_box KEY: a key for the box that is open, which has the keyboard focus.
answer_box() {
  sleep 0.3
  xdotool key "$1"
}

# 1. No skin library: the box names where the program looked, and closing it ends the program.
mkdir -p "$work/nolib"
cp "$program_dir/orvix" "$work/nolib/orvix"
cp "$program_dir/orvix-build-tree" "$work/nolib/"
"$work/nolib/orvix" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
if wait_for_box "$viewer_pid"; then
  answer_box Return
  if driver_wait_exit "$viewer_pid" 5; then
    status=0
    wait "$viewer_pid" || status=$?
    [ "$status" -eq 1 ] || fail "without its skin library the viewer should end with status 1, not $status"
  else
    fail "the viewer went on after its skin library's box was closed"
  fi
else
  fail "no box told that the skin library is missing"
fi
grep -q "$work/nolib/libOrvixSkinDll.so" "$work/viewer.log" || fail "standard error should name where the library was looked for"
viewer_pid=""

# 2. Settings that cannot be written (the settings path is a folder): told at start on standard
# error; Exit asks; Cancel keeps the window, Close ends it with status 1.
driver_program_folder "$program_dir" "$work/program"
mkdir -p "$work/settings-folder"
"$work/program/orvix" --settings "$work/settings-folder" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"
grep -q "$work/settings-folder" "$work/viewer.log" || fail "standard error should name the settings file at start"
click "${RECT_EXIT[@]}"
if wait_for_box "$viewer_pid"; then
  answer_box Escape
  sleep 1
  kill -0 "$viewer_pid" 2>/dev/null || fail "Cancel should keep the viewer running"
  click "${RECT_EXIT[@]}"
  if wait_for_box "$viewer_pid"; then
    answer_box Return
    if driver_wait_exit "$viewer_pid" 5; then
      status=0
      wait "$viewer_pid" || status=$?
      [ "$status" -eq 1 ] || fail "closing with the settings lost should end with status 1, not $status"
    else
      fail "Close should end the viewer"
    fi
  else
    fail "the second Exit should ask again"
  fi
else
  fail "Exit should tell that the settings could not be saved"
fi
grep -q "Failed Save settings" "$work/viewer.log" || fail "standard error should tell that the settings were not saved"
viewer_pid=""

# 3. The debug key in the ID edit, with and without Shift: each asks (answered No) and types
# nothing, as the ID that Exit writes shows.
driver_write_settings "$work/program/info.ini" 9
"$work/program/orvix" >"$work/viewer.log" 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"
for key in grave shift+grave; do
  click "${RECT_ID[@]}"
  xdotool key End "$key"
  if wait_for_box "$viewer_pid"; then
    answer_box Escape
    sleep 0.3
  else
    fail "the debug key ($key) should ask \"Debug On?\""
  fi
done
click "${RECT_EXIT[@]}"
if driver_wait_exit "$viewer_pid" 5; then
  wait "$viewer_pid" || fail "Exit should end the viewer with status 0"
  grep -qx 'id=admin' "$work/program/info.ini" || fail "the debug key reached the ID edit: $(grep id= "$work/program/info.ini")"
else
  fail "the viewer should end after Exit"
fi
viewer_pid=""

[ "$failures" -eq 0 ] || exit 1
echo "operator messages smoke test passed"
