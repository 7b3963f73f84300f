#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Orvix and runs the viewer against the bundled
# recorder simulator on a free local port, with the address, port and ID already filled in.
#
#   bash scripts/demo.sh              # on a desktop: the viewer's window opens
#   bash scripts/demo.sh --headless   # no desktop: the viewer runs on a virtual display, logs
#                                     # in by itself and saves a picture of its window
# It builds Release into build/ (ORVIX_BUILD_DIR to change).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVIX_BUILD_DIR:-build}

mode=window
case "${1:-}" in
  "") ;;
  --headless) mode=headless ;;
  --on-display) mode=on-display ;;  # the second half of --headless, run by xvfb-run
  *) echo "usage: bash scripts/demo.sh [--headless]" >&2; exit 2 ;;
esac

if [ "$mode" = window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'EOF'
demo: there is no display ($DISPLAY and $WAYLAND_DISPLAY are empty), so the viewer's window
has nowhere to appear. Run this command in a terminal of a desktop session, or without one:

  bash scripts/demo.sh --headless
      runs the viewer on a virtual display, logs in by itself, saves a picture of the live
      window to build/demo-live.png and ends;

  bash scripts/install-deps.sh --demo && xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/demo.sh
      runs the ordinary demo on a virtual display: the window is invisible and nobody can
      press its buttons, so it runs until you stop it with Ctrl+C.
EOF
  exit 2
fi

if [ "$mode" != on-display ]; then
  bash scripts/install-deps.sh --demo
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIX_BUILD_TESTS=OFF -DORVIX_BUILD_BENCH=OFF
  cmake --build "$build" -j"$(nproc)" --target orvix orvix-recorder
fi
if [ "$mode" = headless ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display
fi

# shellcheck source=tests/smoke/viewer_driver.sh
. tests/smoke/viewer_driver.sh

driver_session_start
trap 'exit 130' INT TERM

driver_start_recorder "$build/bin/orvix-recorder" "$work/recorder.log"
head -1 "$work/recorder.log"
# The viewer fills its address, port and ID edits from the settings file it is given; the
# demo's own lives in its temporary folder, so no settings of the operator or the build change.
settings=$work/info.ini
printf '[system]\nip=127.0.0.1\nport=%s\nid=admin\n' "$RECORDER_PORT" >"$settings"
echo "demo: the simulator listens on 127.0.0.1 port $RECORDER_PORT; the viewer's settings are in $settings"

if [ "$mode" = window ]; then
  cat <<'EOF'

  >>> In the viewer: type the password 1234 in the PW box, then press Connect. <<<
      (ID admin is filled in. Close the viewer with its power button, top right.)

EOF
  "$build/bin/orvix" --settings "$settings" &
  viewer_pid=$!
  wait "$viewer_pid" || true
  viewer_pid=""
  echo "demo: the viewer has ended; stopping the recorder simulator"
  exit 0
fi

# On the virtual display: log in as an operator would and keep a picture of the live window.
export QT_QPA_PLATFORM=xcb ORVIX_QUIET=1
"$build/bin/orvix" --settings "$settings" >/dev/null 2>&1 &
viewer_pid=$!
driver_find_window "$viewer_pid"
echo "demo: typing the password 1234 and pressing Connect"
driver_login 1234
driver_wait_live "$work"
sleep 2
driver_grab "$build/demo-live.png"
echo "demo: live video is showing; saved the window to $build/demo-live.png"
driver_click "${RECT_EXIT[@]}"
driver_wait_exit "$viewer_pid" 5 || driver_fail "the viewer did not end after Exit"
viewer_pid=""
echo "demo: the viewer has ended; stopping the recorder simulator"
