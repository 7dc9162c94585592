#!/bin/sh
# with_file_size_limit.sh BLOCKS COMMAND...: runs COMMAND as on a disk with BLOCKS blocks of room
# (ulimit -f): a write beyond them fails with "File too large" instead of ending the program.
trap '' XFSZ
ulimit -f "$1"
shift
exec "$@"
