#!/bin/sh
# with_file_size_limit.sh BLOCKS COMMAND...: runs COMMAND as on a disk with BLOCKS blocks of room
# (ulimit -f, 512 bytes a block here). SIGXFSZ is left at its default, which ends a program: a
# write beyond the room must fail with "File too large" because the program itself ignores it.
trap - XFSZ
ulimit -f "$1"
shift
exec "$@"
