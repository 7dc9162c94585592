-- Each error: its message, its SQLSTATE. Every password here contains "Hunter2": run.sh then
-- checks that the server log, which records these errors, holds none of them.
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS sealtext;
RESET client_min_messages;

-- 32,768 bytes or more in the code page (functions.sql digests 32,767).
SELECT sealtext(repeat('Hunter2!', 4096));
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext(repeat('密', 16383) || 'Hunter2');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext(repeat('Hunter2!', 4096), 1252);
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify(repeat('Hunter2!', 4096), '9A8C499738971C6E25C1C5558288D28F');
\echo :LAST_ERROR_SQLSTATE

-- Code pages that the digest does not know.
SELECT sealtext('Hunter2', 65001);
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext('Hunter2', 0);
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext('Hunter2', -936);
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '9A8C499738971C6E25C1C5558288D28F', 437);
\echo :LAST_ERROR_SQLSTATE

-- Stored values that are neither a digest nor a wrapped digest.
SELECT sealtext_verify('Hunter2', '');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '9A8C499738971C6E25C1C5558288D28');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '9A8C499738971C6E25C1C5558288D28F0');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '9A8C499738971C6E25C1C5558288D28G');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', ' 9A8C499738971C6E25C1C5558288D28F');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '$sealtext-argon2id$v=19$m=19456,t=2,p=1$broken');
\echo :LAST_ERROR_SQLSTATE
-- Parameters beyond what the library runs (2 GiB, 16 passes): refused before any work, where
-- the same value with the usual parameters is well formed, and merely wrong.
SELECT sealtext_verify('Hunter2', '$sealtext-argon2id$v=19$m=19456,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA') AS well_formed;
SELECT sealtext_verify('Hunter2', '$sealtext-argon2id$v=19$m=4194304,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('Hunter2', '$sealtext-argon2id$v=19$m=19456,t=17,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA');
\echo :LAST_ERROR_SQLSTATE
-- Only a digest is wrapped.
SELECT sealtext_wrap('Hunter2');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_wrap(sealtext_wrap('9A8C499738971C6E25C1C5558288D28F'));
\echo :LAST_ERROR_SQLSTATE

-- Inside a function the statement that called it holds the password too.
CREATE FUNCTION pg_temp.login_digest(password text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  RETURN sealtext(password, 1);
END
$$;
SELECT pg_temp.login_digest('Hunter2 in a function');
\echo :LAST_ERROR_SQLSTATE

-- An error ends the statement and nothing else: the session goes on.
SELECT sealtext('abc') AS after_the_errors;
