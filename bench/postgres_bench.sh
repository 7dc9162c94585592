#!/usr/bin/env bash
# The extension's digest inside PostgreSQL against the server's own md5(): count(sealtext(p)) and
# count(md5(p)) over the same 1,000,000 passwords, on one server of the benchmark's own (started
# here, as the tests start theirs), interleaved run by run. Prints each query's median time, and
# the ratio to md5; count(p) alone shows what the scan costs without any digest.
#
#   bench/postgres_bench.sh [BUILD_DIR] [RUNS]     defaults: build-release, 7
#
# Serial plans (no parallel workers) and no JIT, so that both queries do the same work on one core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
runs=${2:-7}
module=$build/bindings/postgres/sealtext.so
[ -f "$module" ] || { echo "no $module: build the target sealtext_postgres first" >&2; exit 2; }

source "$root/bindings/postgres/tests/temp_server.sh"
pg_temp_start "$(pg_config --bindir)" "$(pg_config --pkglibdir)" "$(pg_config --sharedir)" "$module"

psql -X -q -v ON_ERROR_STOP=1 -v runs="$runs" <<'SQL'
CREATE EXTENSION sealtext;
-- Passwords as people choose them: 8 to 16 ASCII characters; and a second table in which every
-- fifth one is Chinese, which the digest converts to code page 936 on its slower path.
CREATE TABLE ascii_passwords AS
  SELECT substr(md5(i::text) || upper(md5(i::text)), 1 + i % 7, 8 + i % 9) AS p
  FROM generate_series(1, 1000000) AS i;
CREATE TABLE mixed_passwords AS
  SELECT CASE WHEN i % 5 = 0 THEN '密码' || i ELSE substr(md5(i::text), 1, 8 + i % 9) END AS p
  FROM generate_series(1, 1000000) AS i;
VACUUM ANALYZE ascii_passwords;
VACUUM ANALYZE mixed_passwords;
SET max_parallel_workers_per_gather = 0;
SET jit = off;
SET sealtext_bench.runs = :'runs';

CREATE FUNCTION pg_temp.milliseconds(query text) RETURNS float8 LANGUAGE plpgsql AS $$
DECLARE
  started timestamptz := clock_timestamp();
BEGIN
  EXECUTE query;
  RETURN 1000 * extract(epoch FROM clock_timestamp() - started);
END
$$;
CREATE TEMP TABLE timings (tbl text, query text, run int, ms float8);
DO $$
DECLARE
  tbl text;
  expression text;
  run int;
BEGIN
  FOR run IN 0 .. current_setting('sealtext_bench.runs')::int LOOP
    FOREACH tbl IN ARRAY ARRAY['ascii_passwords', 'mixed_passwords'] LOOP
      FOREACH expression IN ARRAY ARRAY['count(p)', 'count(md5(p))', 'count(sealtext(p))'] LOOP
        -- Run 0 warms the cache and opens the code page; it is not counted.
        INSERT INTO timings SELECT tbl, expression, run,
          pg_temp.milliseconds(format('SELECT %s FROM %I', expression, tbl));
      END LOOP;
    END LOOP;
  END LOOP;
END
$$;
\pset footer off
SELECT tbl AS "table (1,000,000 rows)", query,
       round(percentile_cont(0.5) WITHIN GROUP (ORDER BY ms)::numeric, 1) AS "median ms",
       round(min(ms)::numeric, 1) AS "min ms", round(max(ms)::numeric, 1) AS "max ms", count(*) AS runs
FROM timings WHERE run > 0 GROUP BY tbl, query ORDER BY tbl, query <> 'count(p)', query DESC;
WITH medians AS (
  SELECT tbl, query, percentile_cont(0.5) WITHIN GROUP (ORDER BY ms) AS ms
  FROM timings WHERE run > 0 GROUP BY tbl, query)
SELECT s.tbl AS "table",
       round((s.ms / m.ms)::numeric, 3) AS "sealtext / md5",
       round(((s.ms - c.ms) / (m.ms - c.ms))::numeric, 3) AS "the same, less the scan"
FROM medians s JOIN medians m USING (tbl) JOIN medians c USING (tbl)
WHERE s.query = 'count(sealtext(p))' AND m.query = 'count(md5(p))' AND c.query = 'count(p)'
ORDER BY 1;
SQL
