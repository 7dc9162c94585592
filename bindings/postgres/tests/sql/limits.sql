-- What a wrapped stored value may ask of sealtext_verify: sealtext.max_memory_kib and
-- sealtext.max_passes, set by a superuser. A value just over a limit is refused before any of its
-- memory is taken (the backend's peak resident memory, VmHWM, is measured around it); one at the
-- limit runs. Every stored value's hash matches no password: a verification that runs says false.
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS sealtext;
RESET client_min_messages;
SELECT sealtext('abc') IS NOT NULL AS loaded;

SHOW sealtext.max_memory_kib;
SHOW sealtext.max_passes;

CREATE FUNCTION pg_temp.wrapped_with(parameters text) RETURNS text LANGUAGE sql AS
$$ SELECT '$sealtext-argon2id$v=19$' || parameters || '$c29tZXNhbHRzb21lc2FsdA$' || repeat('A', 43) $$;
-- The backend's own peak resident memory, in kB, as the kernel counts it.
CREATE FUNCTION pg_temp.peak_kb() RETURNS bigint LANGUAGE sql AS
$$ SELECT (regexp_match(pg_read_file('/proc/self/status'), 'VmHWM:\s+(\d+) kB'))[1]::bigint $$;
CREATE TEMP TABLE peaks (step text PRIMARY KEY, kb bigint);
INSERT INTO peaks VALUES ('before', pg_temp.peak_kb());

-- Just over the memory limit, and at the format's cap: refused, naming the limit.
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=65537,t=1,p=1'));
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=2097152,t=2,p=16'));
\echo :LAST_ERROR_SQLSTATE
INSERT INTO peaks VALUES ('refused', pg_temp.peak_kb());
-- At the limit: runs, and takes its 64 MiB.
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=65536,t=1,p=1')) AS at_the_memory_limit;
INSERT INTO peaks VALUES ('at the limit', pg_temp.peak_kb());
SELECT r.kb - b.kb < 16384 AS refusals_took_none_of_it, l.kb - r.kb >= 49152 AS the_value_at_the_limit_took_it
FROM peaks b, peaks r, peaks l WHERE b.step = 'before' AND r.step = 'refused' AND l.step = 'at the limit';

-- Passes: just over the limit, and at it.
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=8,t=11,p=1'));
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=8,t=10,p=1')) AS at_the_passes_limit;
-- Sixteen lanes run on the backend's one thread.
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=128,t=1,p=16')) AS sixteen_lanes;

-- A superuser may lower or raise the limits.
SET sealtext.max_memory_kib = 1024;
SET sealtext.max_passes = 2;
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=1025,t=1,p=1'));
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=8,t=3,p=1'));
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=1024,t=2,p=1')) AS at_lower_limits;
SET sealtext.max_memory_kib = '128MB';
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=131072,t=1,p=1')) AS at_a_raised_limit;
RESET sealtext.max_memory_kib;
RESET sealtext.max_passes;

-- Argon2id's memory comes from a memory context of the server's, which accounts for it.
SET client_min_messages = debug1;
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=1024,t=1,p=1')) AS accounted;
RESET client_min_messages;

-- Memory that cannot be had (the test server's processes may take 1.5 GiB of address space) is
-- out of memory, never a malformed value.
SET sealtext.max_memory_kib = 2097152;
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=2097152,t=1,p=1'));
\echo :LAST_ERROR_SQLSTATE
RESET sealtext.max_memory_kib;
SELECT sealtext_verify('Hunter2', pg_temp.wrapped_with('m=64,t=1,p=1')) AS after_running_out;

-- Only a superuser sets the limits.
CREATE ROLE sealtext_limits_user;
SET ROLE sealtext_limits_user;
SET sealtext.max_memory_kib = 2097152;
\echo :LAST_ERROR_SQLSTATE
SET sealtext.max_passes = 16;
\echo :LAST_ERROR_SQLSTATE
RESET ROLE;
DROP ROLE sealtext_limits_user;
