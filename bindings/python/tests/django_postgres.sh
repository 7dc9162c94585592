#!/usr/bin/env bash
# Runs a command (the Django tests) with a PostgreSQL server of its own, the sealtext extension in
# it, listening on 127.0.0.1: PGHOST, PGPORT and PGUSER lead to it, SEALTEXT_PSQL is its psql, and
# SEALTEXT_DJANGO_POSTGRES=1 tells the tests to use it. The server goes when the command ends.
#
# django_postgres.sh --bindir DIR --pkglibdir DIR --sharedir DIR --module MODULE -- COMMAND...
# Exit status 77 (skipped) when there is no postgres user to run a server as.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
while [ $# -gt 0 ]; do
  case $1 in
    --bindir) bindir=$2 ;;
    --pkglibdir) pkglibdir=$2 ;;
    --sharedir) sharedir=$2 ;;
    --module) module=$2 ;;
    --) shift; break ;;
    *) echo "django_postgres.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done
/usr/bin/python3 -c 'import psycopg2' 2>/dev/null || { echo "no psycopg2 (python3-psycopg2) for Django's PostgreSQL backend" >&2; exit 77; }

source "$here/../../postgres/tests/temp_server.sh"
status=0
pg_temp_start "$bindir" "$pkglibdir" "$sharedir" "$module" || status=$?
[ "$status" = 0 ] || exit "$status"
export SEALTEXT_DJANGO_POSTGRES=1 SEALTEXT_PSQL=$bindir/psql
status=0
"$@" || status=$?
exit "$status"
