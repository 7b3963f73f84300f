#!/usr/bin/env bash
# Checks that includes and library links run only downward through the layers:
#
#   wire <- link, render <- media <- exporter <- session <- ui <- app       skinlib <- skin, ui
#   timeline <- ui
#   wire <- wall <- ui, app
#   wire <- link, render <- media <- motion <- session, ui, app
#
# Each folder may include its own headers and those of the folders below it, and its CMake
# targets may link only the libraries of those folders. Product folders never reach into
# tools/ or tests/; the recorder simulator (tools/recorder) builds on wire/ and cli/ alone
# (cli/, the shared command line, needs nothing at all). Prints every
# include or link that runs the wrong way and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [wire]="wire"
  [link]="link wire"
  [render]="render wire"
  [media]="media link render wire"
  [motion]="motion media link render wire"
  [exporter]="exporter media link render wire"
  [session]="session exporter media link render wire motion"
  [skinlib]="skinlib"
  [skin]="skin skinlib"
  [timeline]="timeline"
  [wall]="wall wire"
  [ui]="ui session exporter media link render wire skinlib timeline motion wall"
  [app]="app ui session exporter media link render wire skinlib cli timeline motion wall"
  [tools/recorder]="tools/recorder wire cli"
  [cli]="cli"
)
# The library each folder builds, for the link check.
declare -A library=(
  [orvix_wire]=wire [orvix_link]=link [orvix_render]=render [orvix_media]=media [orvix_exporter]=exporter
  [orvix_session]=session [orvix_timeline]=timeline [orvix_wall]=wall [orvix_motion]=motion [orvix_skinimage]=skinlib [OrvixSkinDll]=skinlib [orvix_skinart]=skin
  [orvix_ui]=ui [orvix_recorder_core]=tools/recorder [orvix_headless]=tools/headless [orvix_cli]=cli [orvix_app]=app
)

failures=0
report() {
  echo "layers: $1"
  failures=$((failures + 1))
}

for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  # Includes: the first path component of every project include ("dir/file.h"), or the
  # first two for tools/ and tests/.
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    case "$target" in
      tools/*|tests/*) top=$(cut -d/ -f1-2 <<<"$target") ;;
      */*) top=${target%%/*} ;;
      *) continue ;;  # a header beside the file, or a generated one
    esac
    ok=0
    for a in ${allowed[$folder]}; do [ "$top" = "$a" ] && ok=1; done
    [ "$ok" = 1 ] || report "$file:$line includes $target, above $folder"
  done < <(grep -rnE '^\s*#\s*include "' "$folder" --include='*.h' --include='*.cpp' --include='*.inl')

  # Links: every project library named in the folder's own CMakeLists.txt.
  cmake_file="$folder/CMakeLists.txt"
  [ -f "$cmake_file" ] || continue
  for lib in $(grep -oE '\b(orvix_[a-z_]+|OrvixSkinDll)\b' "$cmake_file" | sort -u); do
    owner=${library[$lib]:-}
    [ -n "$owner" ] || continue
    ok=0
    for a in ${allowed[$folder]}; do [ "$owner" = "$a" ] && ok=1; done
    [ "$ok" = 1 ] || report "$cmake_file links $lib ($owner), above $folder"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures wrong-way includes or links"
  exit 1
fi
echo "layers: every include and link runs downward"
