#!/usr/bin/env bash
# The README's login query on a server that logs everything it can: every statement with its
# parameters, every plan (auto_explain), a parallel query whose worker raises an error, and errors
# whose details quote a row or a line: a NOT NULL, a CHECK and a unique index violated by a row that
# holds sealtext($2), and a COPY whose line holds the password. A role without the README's settings
# shows that the log would hold the password and the digest; the application's role, with the
# README's ALTER ROLE lines, must leave neither its password nor its digest in the log.
#
# server_log.sh --bindir DIR --pkglibdir DIR --sharedir DIR --module MODULE --sealtext-command PATH
# Exit status 77 (skipped) when there is no postgres user to run a server as.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
readme=$here/../../../README.md
while [ $# -gt 0 ]; do
  case $1 in
    --bindir) bindir=$2 ;;
    --pkglibdir) pkglibdir=$2 ;;
    --sharedir) sharedir=$2 ;;
    --module) module=$2 ;;
    --sealtext-command) sealtext_command=$2 ;;
    *) echo "server_log.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

# The README's section: its ALTER ROLE lines and its login query.
section=$(awk '/^### Keeping passwords out of the server log/ { on = 1; next } on && /^#/ { exit } on' "$readme")
role_settings=$(grep -E '^ALTER ROLE app SET ' <<<"$section")
login_query=$(grep -E '^SELECT sealtext_verify\(\$1, stored\) FROM accounts WHERE name = \$2;' <<<"$section" | head -1)
[ "$(wc -l <<<"$role_settings")" -ge 5 ] || { echo "the README's ALTER ROLE lines are missing" >&2; exit 1; }
[ -n "$login_query" ] || { echo "the README's login query is missing" >&2; exit 1; }

source "$here/temp_server.sh"
status=0
pg_temp_start "$bindir" "$pkglibdir" "$sharedir" "$module" || status=$?
[ "$status" = 0 ] || exit "$status"
log=$pg_temp_dir/server.log

psql_super() { "$bindir/psql" -X -q -v ON_ERROR_STOP=1 "$@" >/dev/null; }

# A server that logs all it can, and plans that go parallel with the leader not scanning, so that
# the error below is raised in a worker and raised again by the leader.
psql_super <<'SQL'
LOAD 'auto_explain';
ALTER SYSTEM SET session_preload_libraries = 'auto_explain';
ALTER SYSTEM SET log_statement = 'all';
ALTER SYSTEM SET log_min_duration_statement = 0;
ALTER SYSTEM SET log_parameter_max_length = -1;
ALTER SYSTEM SET log_parameter_max_length_on_error = -1;
ALTER SYSTEM SET log_error_verbosity = 'verbose';
ALTER SYSTEM SET auto_explain.log_min_duration = 0;
ALTER SYSTEM SET auto_explain.log_analyze = on;
ALTER SYSTEM SET auto_explain.log_verbose = on;
ALTER SYSTEM SET auto_explain.log_nested_statements = on;
ALTER SYSTEM SET parallel_setup_cost = 0;
ALTER SYSTEM SET parallel_tuple_cost = 0;
ALTER SYSTEM SET min_parallel_table_scan_size = 0;
ALTER SYSTEM SET parallel_leader_participation = off;
SELECT pg_reload_conf();
SQL

# The accounts and, for the parallel query, many stored values of which one is malformed; the
# digests come from the sealtext command, and the session that stores them logs nothing.
guarded_password='Guarded-Secret-5150'
unguarded_password='Unguarded-Secret-2112'
guarded_digest=$(printf '%s\n' "$guarded_password" | "$sealtext_command")
unguarded_digest=$(printf '%s\n' "$unguarded_password" | "$sealtext_command")
psql_super -v guarded="$guarded_digest" -v unguarded="$unguarded_digest" <<'SQL'
SET log_statement = 'none';
SET log_min_duration_statement = -1;
SET auto_explain.log_min_duration = -1;
CREATE EXTENSION sealtext;
CREATE ROLE app LOGIN;
CREATE ROLE unguarded LOGIN;
CREATE TABLE accounts (name text PRIMARY KEY, stored text NOT NULL);
INSERT INTO accounts VALUES ('alice', sealtext_wrap(:'guarded')), ('bob', sealtext_wrap(:'unguarded'));
CREATE TABLE logins (id integer, stored text);
INSERT INTO logins SELECT i, CASE WHEN i = 7777 THEN 'malformed' ELSE md5(i::text) END FROM generate_series(1, 20000) i;
ANALYZE accounts, logins;
GRANT SELECT ON accounts, logins TO app, unguarded;
-- Sign-ups that fail: each error's detail would quote the row, its key or the line read (with
-- SELECT on the table; without it, the key is left out and the row given with its columns' names).
CREATE TABLE signups (name text NOT NULL CHECK (length(name) < 20), stored text NOT NULL, note text NOT NULL);
CREATE UNIQUE INDEX signups_stored ON signups (stored);
INSERT INTO signups VALUES ('taken-a', :'guarded', 'first'), ('taken-b', :'unguarded', 'first');
CREATE TABLE imports (name text, password text, tries integer);
GRANT SELECT, INSERT ON signups, imports TO app, unguarded;
SQL
while IFS= read -r line; do psql_super -c "$line"; done <<<"$role_settings"

# Each role: the login query, a digest lookup (sealtext() folds a constant argument into its
# digest), and the parallel query whose worker meets the malformed value.
client() {
  local role=$1 name=$2 password=$3 outcome
  for query in "$login_query" "SELECT name FROM accounts WHERE stored = sealtext(\$1) AND name = \$2;"; do
    outcome=$(/usr/bin/python3 "$here/login_client.py" "host=$PGHOST port=$PGPORT dbname=postgres user=$role" \
              "$query" "$password" "$name")
    [ "$outcome" = ok ] || { echo "$role: $query: $outcome" >&2; exit 1; }
  done
  outcome=$(/usr/bin/python3 "$here/login_client.py" "host=$PGHOST port=$PGPORT dbname=postgres user=$role" \
            "SELECT count(*) FROM logins WHERE sealtext_verify(\$1, stored);" "$password")
  [ "$outcome" = 22P02 ] || { echo "$role: the parallel query gave $outcome, not 22P02" >&2; exit 1; }
  # A sign-up with no note (NOT NULL), a name too long (CHECK), a digest stored already (unique).
  local sqlstate insert
  while read -r sqlstate insert; do
    outcome=$(/usr/bin/python3 "$here/login_client.py" "host=$PGHOST port=$PGPORT dbname=postgres user=$role" \
              "$insert" "$name" "$password")
    [ "$outcome" = "$sqlstate" ] || { echo "$role: $insert gave $outcome, not $sqlstate" >&2; exit 1; }
  done <<'INSERTS'
23502 INSERT INTO signups VALUES ($1 || '-new', sealtext($2), NULL);
23514 INSERT INTO signups VALUES ($1 || '-with-a-name-far-too-long', sealtext($2), 'n');
23505 INSERT INTO signups VALUES ($1 || '-again', sealtext($2), 'n');
INSERTS
  # A COPY whose line has a field too many: the error's context quotes the line.
  local copied
  copied=$(printf '%s\t%s\t1\textra\n' "$name" "$password" |
           "$bindir/psql" -X -q -U "$role" -c 'COPY imports FROM STDIN' 2>&1 || true)
  grep -q 'extra data after last expected column' <<<"$copied" ||
    { echo "$role: the COPY did not fail as it should: $copied" >&2; exit 1; }
}
client unguarded bob "$unguarded_password"
client app alice "$guarded_password"

# The parallel query ran in workers and its error reached the log through the leader.
grep -q 'parallel worker' "$log" || { echo "the server log shows no error from a parallel worker" >&2; exit 1; }
# The settings log what they should: the unguarded role's password with its parameters, in a plan
# and with the worker's error, and its digest folded into a plan...
for leak in "parameters: \$1 = '$unguarded_password'" "sealtext_verify('$unguarded_password'::text, stored)" \
            "unnamed portal with parameters: \$1 = '$unguarded_password'" "stored = '$unguarded_digest'::text" \
            "Failing row contains (bob-new, $unguarded_digest, null)" \
            "Failing row contains (bob-with-a-name-far-too-long, $unguarded_digest, n)" \
            "Key (stored)=($unguarded_digest) already exists" "COPY imports, line 1: \"bob	$unguarded_password	1	extra\""; do
  if ! grep -qF "$leak" "$log"; then
    grep -E 'DETAIL|CONTEXT' "$log" >&2 || true
    echo "the server log (its details above) lacks \"$leak\": the test logs too little" >&2
    exit 1
  fi
done
# ... and the application's role left neither its password nor its digest.
if grep -n -e "$guarded_password" -e "$guarded_digest" -i "$log" >&2; then
  echo "the server log above holds the application's password or its digest" >&2
  exit 1
fi
echo "server log: the unguarded role's password is logged, the application's password and digest are not"
