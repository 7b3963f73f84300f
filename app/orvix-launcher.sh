#!/bin/sh
# Starts the installed viewer. Its folder belongs to root, so each user's info.ini (recorder
# address, port and ID) is kept in the user's own configuration folder instead.
set -eu
self=$(readlink -f "$0")
installed=$(cd "$(dirname "$self")/../lib/orvix" && pwd)
exec "$installed/orvix" --settings "${XDG_CONFIG_HOME:-${HOME:?}/.config}/orvix/info.ini" "$@"
