# A PostgreSQL server of its own for a test or a benchmark, with the sealtext extension in it.
# Sourced by bash scripts; `set -euo pipefail` is theirs.
#
#   pg_temp_start BINDIR PKGLIBDIR SHAREDIR MODULE
#     MODULE is the built sealtext.so, or a prefix that the extension was installed into.
#     initdb in a new folder under /tmp, then start a server that listens on 127.0.0.1 only, on a free
#     port, with its socket in that folder; PGHOST, PGPORT, PGUSER and PGDATABASE lead psql to it.
#     The server and its folder go when the script exits, whatever the exit (trap).
#     With PG_TEMP_ADDRESS_SPACE_KIB set, every server process may take that much address space at
#     most (ulimit -v), as on a machine short of memory.
#   as_server_user COMMAND...
#     Runs a command as the server's user: postgres when we are root (initdb refuses root).
#
# PostgreSQL 15 reads extension control files from its share folder only, which it finds from
# where its own executable lies: a postgres executable at <T>/lib/postgresql/15/bin/postgres looks
# in <T>/share/postgresql/15/extension and <T>/lib/postgresql/15/lib (for Debian's layout). So the
# server runs from a tree of its own, <tmp>/tree: the postgres executable hard-linked (or copied),
# every file of the system's share and library folders linked, and the extension's files copied in.
# Nothing outside the temporary folder changes, and no installation is needed. Given an installation
# prefix instead, the server's tree is made in that prefix around the installed files, so that the
# installed module is loaded where it lies and finds the digest library as installed. Given the
# server's own prefix (/usr, where the Debian package installs the extension), the server runs as
# it is installed, and nothing is linked, copied or changed there.

pg_temp_dir=""
pg_temp_server_user=""

as_server_user() {
  if [ -n "$pg_temp_server_user" ]; then
    runuser -u "$pg_temp_server_user" -- "$@"
  else
    "$@"
  fi
}

pg_temp_stop() {
  if [ -n "$pg_temp_dir" ] && [ -d "$pg_temp_dir" ]; then
    if [ -f "$pg_temp_dir/data/postmaster.pid" ]; then
      as_server_user "$pg_temp_bindir/pg_ctl" -D "$pg_temp_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$pg_temp_dir"
  fi
}

# The longest leading folder path that two absolute paths share.
pg_temp_common_dir() {
  local a=$1/ b=$2/ common=""
  while [ -n "$a" ] && [ "${a%%/*}" = "${b%%/*}" ]; do
    common+="${a%%/*}/"
    a=${a#*/} b=${b#*/}
  done
  echo "${common%/}"
}

# pg_temp_make_tree BIN LIB SHARE PKGLIBDIR SHAREDIR MODULE SOURCE_DIR TREE: the server's tree, its
# folders BIN, LIB and SHARE under TREE.
pg_temp_make_tree() {
  local bin=$1 lib=$2 share=$3 pkglibdir=$4 sharedir=$5 module=$6 source_dir=$7 tree=$8
  mkdir -p "$bin" "$lib" "$share/extension"
  ln "$pg_temp_bindir/postgres" "$bin/postgres" 2>/dev/null || cp "$pg_temp_bindir/postgres" "$bin/postgres"
  local entry
  # An installed sealtext.so is never linked in: copying the module over the link would write into
  # the system's library folder.
  for entry in "$pkglibdir"/*; do
    [[ ${entry##*/} == sealtext.so ]] || [ -e "$lib/${entry##*/}" ] || ln -s "$entry" "$lib/"
  done
  for entry in "$sharedir"/*; do [ -e "$share/${entry##*/}" ] || ln -s "$entry" "$share/"; done
  for entry in "$sharedir"/extension/*; do
    [[ ${entry##*/} == sealtext[.-]* ]] || [ -e "$share/extension/${entry##*/}" ] || ln -s "$entry" "$share/extension/"
  done
  if [ ! -d "$module" ]; then
    cp "$module" "$lib/sealtext.so"
    cp "$source_dir/sealtext.control" "$source_dir"/sealtext--*.sql "$share/extension/"
  fi
  chmod -R a+rX "$tree"
}

pg_temp_start() {
  pg_temp_bindir=$1
  local pkglibdir=$2 sharedir=$3 module=$4
  local source_dir
  source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

  if [ "$(id -u)" = 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "no postgres user to run the server as" >&2; return 77; }
    pg_temp_server_user=postgres
  fi
  pg_temp_dir=$(mktemp -d /tmp/sealtext-pg.XXXXXX)
  trap pg_temp_stop EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  [ -z "$pg_temp_server_user" ] || chown "$pg_temp_server_user": "$pg_temp_dir"

  # The tree: each folder at the place relative to the others that the server computes.
  local prefix tree=$pg_temp_dir/tree
  [ ! -d "$module" ] || tree=$module
  prefix=$(pg_temp_common_dir "$(pg_temp_common_dir "$pg_temp_bindir" "$pkglibdir")" "$sharedir")
  local bin=$tree${pg_temp_bindir#"$prefix"} lib=$tree${pkglibdir#"$prefix"} share=$tree${sharedir#"$prefix"}
  if [ "${module%/}" = "$prefix" ]; then
    bin=$pg_temp_bindir
  else
    pg_temp_make_tree "$bin" "$lib" "$share" "$pkglibdir" "$sharedir" "$module" "$source_dir" "$tree"
  fi

  as_server_user "$pg_temp_bindir/initdb" -D "$pg_temp_dir/data" -A trust -E UTF8 --locale=C.UTF-8 \
    --no-sync >"$pg_temp_dir/initdb.log" 2>&1 || { cat "$pg_temp_dir/initdb.log" >&2; return 1; }

  # A free port: the kernel picks one for a socket that is closed at once. Another process may
  # take it in between, so a failed start is tried again on a new port.
  local attempt
  for attempt in 1 2 3; do
    PGPORT=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if (if [ -n "${PG_TEMP_ADDRESS_SPACE_KIB:-}" ]; then ulimit -v "$PG_TEMP_ADDRESS_SPACE_KIB"; fi
        as_server_user "$pg_temp_bindir/pg_ctl" -D "$pg_temp_dir/data" -p "$bin/postgres" -l "$pg_temp_dir/server.log" -w \
         -o "-c listen_addresses=127.0.0.1 -c port=$PGPORT -c unix_socket_directories=$pg_temp_dir -c fsync=off" \
         start >/dev/null); then
      export PGHOST=$pg_temp_dir PGPORT PGUSER=${pg_temp_server_user:-$(id -un)} PGDATABASE=postgres
      return 0
    fi
  done
  cat "$pg_temp_dir/server.log" >&2
  return 1
}
