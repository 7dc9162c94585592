#!/usr/bin/env bash
# The extension's tests against a real server of their own (temp_server.sh): pg_regress runs the
# SQL files in sql/ and compares their output with expected/, then the server's log is searched for
# the passwords that the failing statements carried.
#
# run.sh --bindir DIR --pkglibdir DIR --sharedir DIR --pg-regress PATH --module MODULE
#        --sealtext-command PATH
# MODULE is the built sealtext.so, or an installation prefix to test the installed extension in.
# Exit status 77 (skipped) when there is no postgres user to run a server as.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
while [ $# -gt 0 ]; do
  case $1 in
    --bindir) bindir=$2 ;;
    --pkglibdir) pkglibdir=$2 ;;
    --sharedir) sharedir=$2 ;;
    --pg-regress) pg_regress=$2 ;;
    --module) module=$2 ;;
    --sealtext-command) sealtext_command=$2 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

source "$here/temp_server.sh"
# The server may take 1.5 GiB of address space a process: limits.sql raises sealtext.max_memory_kib
# to 2 GiB and sees Argon2id's memory refused (out of memory), as a server short of memory would.
export PG_TEMP_ADDRESS_SPACE_KIB=1572864
status=0
pg_temp_start "$bindir" "$pkglibdir" "$sharedir" "$module" || status=$?
[ "$status" = 0 ] || exit "$status"

# 100,000 passwords of several kinds (ASCII, Chinese, letters that code page 936 lacks, empty) with
# their digests as the sealtext command writes them, for the parallel test to load.
work=$pg_temp_dir/work
mkdir "$work"
awk 'BEGIN { for (i = 1; i <= 100000; i++) {
       k = i % 5
       if (k == 0) print "密码" i; else if (k == 1) print "pw" i; else if (k == 2) print "Grüße, ß " i;
       else if (k == 3) print ""; else print "P@ss w0rd " i } }' > "$work/passwords.txt"
"$sealtext_command" < "$work/passwords.txt" > "$work/digests.txt" 2> "$work/command.log" \
  || { cat "$work/command.log" >&2; exit 1; }
paste "$work/passwords.txt" "$work/digests.txt" > "$work/passwords.tsv"
chmod -R a+rX "$work"

regress_status=0
SEALTEXT_TEST_PASSWORDS=$work/passwords.tsv \
  "$pg_regress" --bindir="$bindir" --host="$PGHOST" --port="$PGPORT" --user="$PGUSER" \
  --inputdir="$here" --outputdir="$work/regress" --dbname=sealtext_regress \
  functions errors encoding parallel limits || regress_status=$?
# SEALTEXT_TEST_RESULTS=DIR keeps what the tests printed, to read or to take as expected output.
[ -z "${SEALTEXT_TEST_RESULTS:-}" ] || cp -r "$work/regress/results/." "$SEALTEXT_TEST_RESULTS/"
if [ "$regress_status" != 0 ]; then
  cat "$work/regress/regression.diffs" >&2 || true
  exit "$regress_status"
fi

# A cancel and a statement_timeout stop a long verification part way.
"$here/cancel.sh" "$pg_temp_bindir/psql" sealtext_regress

# Every failing statement in errors.sql carries a password with "Hunter2" in it. The server logs
# those errors (log_min_messages is warning), but with neither the statement nor its context.
log=$pg_temp_dir/server.log
for message in "password too long for a sealtext digest" "is not one that sealtext digests in" \
               "stored value is neither a sealtext digest nor a wrapped digest"; do
  grep -qF "$message" "$log" || { echo "the server log lacks the error \"$message\"" >&2; exit 1; }
done
if grep -n "Hunter2" "$log" >&2; then
  echo "the server log above holds a password" >&2
  exit 1
fi
echo "server log: the errors are there, no password"
