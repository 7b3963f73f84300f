#!/usr/bin/env bash
# The Debian package as a user gets it: built from an existing Release build (the one
# scripts/run-tests.sh leaves in build/, or ORVIX_BUILD_DIR), its contents listed and checked,
# unpacked into a throw-away root and its programs run from there. Also checks that the
# programs alone configure without any test framework.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORVIX_BUILD_DIR:-build}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() {
  echo "package: FAIL: $*" >&2
  exit 1
}

cmake -S . -B "$root/no-tests" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIX_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$root/no-tests.log" 2>&1 ||
  { cat "$root/no-tests.log" >&2; fail "the programs alone need a test framework to configure"; }

cmake --build "$build" -j"$(nproc)"
rm -f "$build"/orvix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvix_*.deb)
echo "package: $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in usr/bin/orvix usr/bin/orvix-recorder usr/bin/orvix-probe usr/bin/orvix-snap usr/bin/orvix-export usr/bin/orvix-motion \
            usr/share/man/man1/orvix.1.gz usr/share/man/man1/orvix-recorder.1.gz \
            usr/share/man/man1/orvix-probe.1.gz usr/share/man/man1/orvix-snap.1.gz \
            usr/share/man/man1/orvix-export.1.gz usr/share/man/man1/orvix-motion.1.gz \
            usr/share/doc/orvix/copyright usr/share/doc/orvix/changelog.gz \
            usr/share/applications/orvix.desktop usr/share/icons/hicolor/scalable/apps/orvix.svg \
            usr/lib/orvix/skin/libOrvixSkinDll.so usr/lib/orvix/skin/img/connect_nor.bmp; do
  grep -qx "\./$path" <<<"$contents" || fail "$path is not in the package"
done
! grep -q "orvix-build-tree" <<<"$contents" || fail "the build tree's marker is in the package"
dpkg-deb -e "$deb" "$root/control"
for script in postinst postrm; do
  [ ! -e "$root/control/$script" ] || fail "the package has a $script script: $(cat "$root/control/$script")"
done

dpkg -x "$deb" "$root/installed"
bin=$root/installed/usr/bin
version=$("$bin/orvix" --version)
[ "$version" = "orvix $(sed -nE 's/^project\(orvix VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)" ] ||
  fail "orvix --version printed \"$version\""
# Read whole before it is searched: grep -q stops at the first match and a program still
# writing would end on a broken pipe.
recorder_help=$("$bin/orvix-recorder" --help) || fail "orvix-recorder --help ended with status $?"
grep -q "^Usage: orvix-recorder" <<<"$recorder_help" || fail "orvix-recorder --help printed no usage"
for page in orvix orvix-recorder orvix-probe orvix-snap orvix-export orvix-motion; do
  page_text=$(zcat "$root/installed/usr/share/man/man1/$page.1.gz") || fail "the man page of $page is not gzip"
  grep -q "^\.TH" <<<"$page_text" || fail "the man page of $page has no title line"
done
# The installed viewer finds its skin in its private folder and keeps its settings in the
# configuration folder of a home of its own: still running after 5 s means it came up.
status=0
HOME=$root/home XDG_CONFIG_HOME="" QT_QPA_PLATFORM=offscreen ORVIX_QUIET=1 timeout 5 "$bin/orvix" \
  >"$root/viewer.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$root/viewer.log" >&2; fail "the installed viewer ended with status $status"; }
[ -d "$root/home/.config/orvix" ] || fail "the installed viewer made no settings folder in ~/.config/orvix"
echo "package: contents, unpacked programs and the installed viewer check out"
