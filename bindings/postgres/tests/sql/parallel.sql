-- 100,000 passwords digested by parallel workers give the digests of a serial scan, and both give
-- the digests of the sealtext command (run.sh wrote them beside the passwords).
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS sealtext;
RESET client_min_messages;

CREATE TABLE passwords (id serial PRIMARY KEY, password text NOT NULL, command_digest text NOT NULL,
                        serial_digest text);
\getenv passwords_file SEALTEXT_TEST_PASSWORDS
COPY passwords (password, command_digest) FROM :'passwords_file';
ANALYZE passwords;

SET max_parallel_workers_per_gather = 0;
UPDATE passwords SET serial_digest = sealtext(password);
SELECT count(*) AS passwords,
       count(*) FILTER (WHERE serial_digest = command_digest) AS serial_as_command,
       count(DISTINCT password) AS distinct_passwords,
       count(DISTINCT serial_digest) AS distinct_digests
FROM passwords;

SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
EXPLAIN (COSTS OFF, VERBOSE)
SELECT count(*) FILTER (WHERE sealtext(password) = serial_digest),
       count(*) FILTER (WHERE sealtext_verify(password, serial_digest))
FROM passwords;
SELECT count(*) AS passwords,
       count(*) FILTER (WHERE sealtext(password) = serial_digest) AS parallel_as_serial,
       count(*) FILTER (WHERE sealtext_verify(password, serial_digest)) AS verified,
       count(*) FILTER (WHERE sealtext_verify(password || 'x', serial_digest)) AS verified_wrong
FROM passwords;

-- The workers really ran: the plan as executed says how many were launched.
CREATE FUNCTION pg_temp.workers_launched(query text) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
  plan json;
BEGIN
  EXECUTE 'EXPLAIN (ANALYZE, FORMAT JSON) ' || query INTO plan;
  RETURN (plan -> 0 -> 'Plan' -> 'Plans' -> 0 ->> 'Workers Launched')::integer;
END
$$;
SELECT pg_temp.workers_launched(
  'SELECT count(*) FILTER (WHERE sealtext(password) = serial_digest) FROM passwords') AS workers_launched;

-- Wrapping and verifying a wrapped value (Argon2id, 19 MiB each) are parallel safe too: the plan
-- hands them to the workers.
CREATE TABLE wrapped AS SELECT id, password, serial_digest FROM passwords WHERE id <= 12;
EXPLAIN (COSTS OFF)
SELECT count(*) FILTER (WHERE sealtext_verify(password, sealtext_wrap(serial_digest))) FROM wrapped;
SELECT count(*) AS wrapped,
       count(*) FILTER (WHERE sealtext_verify(password, sealtext_wrap(serial_digest))) AS verified,
       count(*) FILTER (WHERE sealtext_verify(password || 'x', sealtext_wrap(serial_digest))) AS verified_wrong
FROM wrapped;
SELECT pg_temp.workers_launched(
  'SELECT count(*) FILTER (WHERE sealtext_verify(password, sealtext_wrap(serial_digest))) FROM wrapped')
  AS workers_launched;

DROP TABLE wrapped;
DROP TABLE passwords;
