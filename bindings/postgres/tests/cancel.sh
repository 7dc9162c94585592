#!/usr/bin/env bash
# A query cancel and a statement_timeout stop a long sealtext_verify part way: SQLSTATE 57014 long
# before the verification would have ended, the session usable afterwards, and Argon2id's memory
# context gone. pg_terminate_backend ends the backend as soon (57P01). Run by run.sh against its server (PGHOST, PGPORT and PGUSER lead psql to it).
#
#   cancel.sh PSQL DBNAME
#
# The limits are raised (as a superuser may) so that one verification takes seconds: 256 MiB and
# 12 passes. It is timed whole first; each cancelled run must end within half that time, a bound
# that no machine's load can make fail unless the cancel waits for the whole verification. The time
# from the cancel to the error is printed.
set -euo pipefail
psql_bin=$1
dbname=$2
work=$(mktemp -d /tmp/sealtext-cancel.XXXXXX)
trap 'rm -rf "$work"' EXIT

sql() { "$psql_bin" -X -q -At -d "$dbname" "$@"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
fail() {
  echo "cancel: $*" >&2
  exit 1
}
# The milliseconds psql's \timing gave the one statement timed in its output FILE.
timed_ms() {
  local line
  line=$(grep -m1 '^Time: ' "$1") || fail "no timing in $(cat "$1")"
  line=${line#Time: }
  echo "${line%%.*}"
}

sql -c "SET client_min_messages = warning; CREATE EXTENSION IF NOT EXISTS sealtext;"
# The password is in the statement's text, which the server logs with PostgreSQL's own cancel
# error; run.sh's search of the log looks for the other tests' passwords. Salt and hash need not
# come from a wrap: the whole computation runs, and matches no password.
stored='$sealtext-argon2id$v=19$m=262144,t=12,p=1$c29tZXNhbHRzb21lc2FsdA$'$(printf 'A%.0s' $(seq 43))
limits="SET sealtext.max_memory_kib = 262144; SET sealtext.max_passes = 12;"
verify="SELECT sealtext_verify('cancelled', '$stored');"
# What a session shows after the cancel: a verification that runs, no "sealtext Argon2id" context,
# and the backend's memory contexts holding far less than the 256 MiB it took.
after="SELECT sealtext_verify('pw', sealtext_wrap(sealtext('pw'))) AS usable;
SELECT count(*) AS argon2_contexts FROM pg_backend_memory_contexts WHERE name = 'sealtext Argon2id';
SELECT sum(total_bytes) < 32 * 1024 * 1024 AS memory_given_back FROM pg_backend_memory_contexts;"
# Runs the verification timed, then `after`, with what SETTINGS set first: output in $work/NAME.out
# and .err.
run_verify() {
  local name=$1 settings=$2
  sql -c "$limits $settings" -c '\set VERBOSITY sqlstate' -c '\timing on' -c "$verify" -c '\timing off' -c "$after" \
    >"$work/$name.out" 2>"$work/$name.err" || true
}
# A cancelled run: 57014, then the session usable with its memory given back.
check_cancelled() {
  local name=$1
  [ "$(cat "$work/$name.err")" = "ERROR:  57014" ] || fail "$name: expected error 57014, got: $(cat "$work/$name.err")"
  [ "$(grep -v '^Time: ' "$work/$name.out")" = $'t\n0\nt' ] \
    || fail "$name: the session afterwards: $(cat "$work/$name.out") (expected t, 0 and t)"
}

# The whole verification, uncancelled.
run_verify whole ""
[ ! -s "$work/whole.err" ] && [ "$(sed -n 1p "$work/whole.out")" = f ] \
  || fail "the uncancelled verification: $(cat "$work/whole.out" "$work/whole.err")"
whole=$(timed_ms "$work/whole.out")

# statement_timeout at a tenth of it.
timeout_ms=$((whole / 10))
run_verify timeout "SET statement_timeout = $timeout_ms;"
check_cancelled timeout
took=$(timed_ms "$work/timeout.out")
[ "$took" -lt $((whole / 2)) ] || fail "statement_timeout: the statement took ${took} ms of the ${whole} ms uncancelled"
echo "statement_timeout: 57014 $((took - timeout_ms)) ms after the timeout of ${timeout_ms} ms (uncancelled: ${whole} ms)"

# Starts the verification in the background as NAME, waits until it has run a while, and calls
# FUNCTION (pg_cancel_backend or pg_terminate_backend) on its backend from another session. Leaves
# the ms the statement had run when the call came in $sent_at, and waits for the session's end.
from_another_session() {
  local name=$1 function=$2 target pid="" sent
  run_verify "$name" "SET application_name = 'sealtext_$name';" &
  target=$!
  for _ in $(seq 200); do
    pid=$(sql -c "SELECT pid FROM pg_stat_activity WHERE application_name = 'sealtext_$name'
                  AND state = 'active' AND query LIKE '%sealtext_verify(''cancelled''%'")
    [ -z "$pid" ] || break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "$name: the verification never showed as active"
  sleep 0.3
  sent=$(sql -F ' ' -c "SELECT $function(pid), round(extract(epoch FROM clock_timestamp() - query_start) * 1000)
                        FROM pg_stat_activity WHERE pid = $pid")
  sent_ms=$(now_ms)
  wait "$target"
  ended_ms=$(now_ms)
  [ "${sent%% *}" = t ] || fail "$function($pid) gave: $sent"
  sent_at=${sent#* }
}

# pg_cancel_backend: the statement ends in 57014, the session goes on.
from_another_session cancel pg_cancel_backend
check_cancelled cancel
took=$(timed_ms "$work/cancel.out")
[ "$took" -lt $((whole / 2)) ] || fail "pg_cancel_backend: the statement took ${took} ms of the ${whole} ms uncancelled"
echo "pg_cancel_backend: 57014 $((took - sent_at)) ms after the cancel at ${sent_at} ms (uncancelled: ${whole} ms)"

# pg_terminate_backend: the backend ends (57P01); psql sees it go and exits.
from_another_session terminate pg_terminate_backend
grep -q '^FATAL:  57P01$' "$work/terminate.err" || fail "pg_terminate_backend: expected 57P01, got: $(cat "$work/terminate.err")"
took=$((ended_ms - sent_ms))
[ "$took" -lt $((whole / 2)) ] || fail "pg_terminate_backend: psql ended ${took} ms after it (uncancelled: ${whole} ms)"
echo "pg_terminate_backend: 57P01 and psql's exit within ${took} ms of the call at ${sent_at} ms (uncancelled: ${whole} ms)"
