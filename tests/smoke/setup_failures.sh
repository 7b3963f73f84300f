#!/usr/bin/env bash
# The built viewer started from program folders that lack a piece, on the offscreen platform
# where no one can close a box: each time it says what is missing and where on standard error
# and ends with status 1 rather than wait; a settings file that cannot be written is named on
# standard error at start.
#
#   setup_failures.sh --program-dir DIR    # DIR holds orvix, the skin library, img/
#
# The build's own folder is never written: each case runs from a folder of its own.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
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

export QT_QPA_PLATFORM=offscreen ORVIX_QUIET=1
work=$(mktemp -d)
viewer_pid=""
cleanup() {
  if [ -n "$viewer_pid" ] && kill -0 "$viewer_pid" 2>/dev/null; then
    kill "$viewer_pid" 2>/dev/null || true
    wait "$viewer_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_refusal NAME FOLDER TEXT...: the viewer in FOLDER ends with status 1 and its standard
# error holds every TEXT. A viewer still running after 30 s is stopped: it hung.
expect_refusal() {
  local name=$1 folder=$2 status=0 text
  shift 2
  timeout 30 "$folder/orvix" >"$work/$name.log" 2>&1 || status=$?
  [ "$status" -ne 124 ] || { fail "$name: the viewer hung"; return; }
  [ "$status" -eq 1 ] || fail "$name: status $status, not 1"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.log" || fail "$name: standard error lacks \"$text\": $(cat "$work/$name.log")"
  done
}

library=$(readlink -f "$program_dir/libOrvixSkinDll.so")

mkdir -p "$work/no-library"
cp "$program_dir/orvix" "$work/no-library/"
cp "$program_dir/orvix-build-tree" "$work/no-library/"
expect_refusal no-library "$work/no-library" "Failed Load OrvixSkinDll.dll" "$work/no-library/libOrvixSkinDll.so"

mkdir -p "$work/no-img"
cp "$program_dir/orvix" "$work/no-img/"
cp "$program_dir/orvix-build-tree" "$work/no-img/"
ln -s "$library" "$work/no-img/libOrvixSkinDll.so"
expect_refusal no-img "$work/no-img" "Failed Load skin pictures" "$work/no-img/img/" "the folder is missing"

mkdir -p "$work/empty-img/img"
cp "$program_dir/orvix" "$work/empty-img/"
cp "$program_dir/orvix-build-tree" "$work/empty-img/"
ln -s "$library" "$work/empty-img/libOrvixSkinDll.so"
expect_refusal empty-img "$work/empty-img" "Failed Load skin pictures" "$work/empty-img/img/" "holds no pictures"

# A settings path that names a folder: the viewer runs, and says at once that Exit cannot keep
# the settings there.
driver_program_folder "$program_dir" "$work/program"
mkdir -p "$work/settings-folder"
"$work/program/orvix" --settings "$work/settings-folder" >"$work/settings.log" 2>&1 &
viewer_pid=$!
told=no
for _ in $(seq 1 100); do
  if grep -qF "$work/settings-folder" "$work/settings.log"; then told=yes; break; fi
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$told" = yes ] || fail "settings folder: standard error should name it at start: $(cat "$work/settings.log")"
kill -0 "$viewer_pid" 2>/dev/null || fail "settings folder: the viewer should run on"
kill "$viewer_pid" 2>/dev/null || true
wait "$viewer_pid" 2>/dev/null || true
viewer_pid=""

[ "$failures" -eq 0 ] || exit 1
echo "set-up failures test passed"
