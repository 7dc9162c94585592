#!/usr/bin/env bash
# A query cancel and a statement_timeout stop a long sealtext_verify part way: SQLSTATE 57014 long
# before the verification would have ended, the session usable afterwards, and Argon2id's memory
# context gone. Run by run.sh against its server (PGHOST, PGPORT and PGUSER lead psql to it).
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

# pg_cancel_backend from another session, once the verification has run a while.
run_verify cancel "SET application_name = 'sealtext_cancel';" &
target=$!
pid=""
for _ in $(seq 200); do
  pid=$(sql -c "SELECT pid FROM pg_stat_activity WHERE application_name = 'sealtext_cancel'
                AND state = 'active' AND query LIKE '%sealtext_verify(''cancelled''%'")
  [ -z "$pid" ] || break
  sleep 0.05
done
[ -n "$pid" ] || fail "the verification to cancel never showed as active"
sleep 0.3
sent=$(sql -F ' ' -c "SELECT pg_cancel_backend(pid), round(extract(epoch FROM clock_timestamp() - query_start) * 1000)
                      FROM pg_stat_activity WHERE pid = $pid")
wait "$target"
[ "${sent%% *}" = t ] || fail "pg_cancel_backend($pid) gave: $sent"
check_cancelled cancel
took=$(timed_ms "$work/cancel.out")
[ "$took" -lt $((whole / 2)) ] || fail "pg_cancel_backend: the statement took ${took} ms of the ${whole} ms uncancelled"
echo "pg_cancel_backend: 57014 $((took - ${sent#* })) ms after the cancel at ${sent#* } ms (uncancelled: ${whole} ms)"
