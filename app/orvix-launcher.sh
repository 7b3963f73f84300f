#!/bin/sh
# Starts the installed viewer. The viewer keeps info.ini (recorder address, port and ID) in
# the folder of its own executable, and the installed folder belongs to root; so each user
# runs a copy of the executable from a folder of their own, whose skin library and pictures
# link back to the installed ones. A symbolic link to the executable would not do: the viewer
# finds its folder through the link.
set -eu

self=$(readlink -f "$0")
installed=$(cd "$(dirname "$self")/../lib/orvix" && pwd)
folder=${XDG_DATA_HOME:-${HOME:?}/.local/share}/orvix

mkdir -p "$folder"
ln -sfn "$installed/libOrvixSkinDll.so" "$folder/libOrvixSkinDll.so"
ln -sfn "$installed/img" "$folder/img"
# Refreshed after an upgrade; replaced in one step so a viewer already running is untouched.
if ! cmp -s "$installed/orvix" "$folder/orvix"; then
  cp "$installed/orvix" "$folder/orvix.new"
  mv -f "$folder/orvix.new" "$folder/orvix"
fi
exec "$folder/orvix" "$@"
