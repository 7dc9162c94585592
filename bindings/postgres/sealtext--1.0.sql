-- The functions of the sealtext extension.
\echo Use "CREATE EXTENSION sealtext" to load this file. \quit

-- Passwords reach the digest as UTF-8 text: a database in another encoding is refused here, and
-- again by each call.
DO $$
BEGIN
  IF current_setting('server_encoding') <> 'UTF8' THEN
    RAISE EXCEPTION 'sealtext needs a database in UTF8, and this one is in %', current_setting('server_encoding')
      USING ERRCODE = 'feature_not_supported', HINT = 'Create the database with ENCODING ''UTF8''.';
  END IF;
END
$$;

CREATE FUNCTION sealtext(password text) RETURNS text
  AS 'MODULE_PATHNAME', 'sealtext_default'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION sealtext(text) IS
  'The 32 upper-case hexadecimal digits of the password''s Sealtext digest in code page 936';

CREATE FUNCTION sealtext(password text, codepage integer) RETURNS text
  AS 'MODULE_PATHNAME', 'sealtext_codepage'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION sealtext(text, integer) IS
  'The password''s Sealtext digest in a Windows code page: 936, 932, 949, 950, 874 or 1250 to 1258';

-- Costly for a wrapped value (Argon2id, 19 MiB): the planner is told so. STABLE, not IMMUTABLE:
-- the planner never runs it on constant arguments and puts its result, or runs Argon2id, at plan
-- time. (sealtext() stays IMMUTABLE for indexes and generated columns; see the README on keeping
-- passwords out of the server log.)
CREATE FUNCTION sealtext_verify(password text, stored text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'sealtext_verify_default'
  LANGUAGE C STABLE STRICT PARALLEL SAFE COST 1000;
COMMENT ON FUNCTION sealtext_verify(text, text) IS
  'Whether the password (code page 936) matches a stored digest or a wrapped one; compared in constant time';

CREATE FUNCTION sealtext_verify(password text, stored text, codepage integer) RETURNS boolean
  AS 'MODULE_PATHNAME', 'sealtext_verify_codepage'
  LANGUAGE C STABLE STRICT PARALLEL SAFE COST 1000;
COMMENT ON FUNCTION sealtext_verify(text, text, integer) IS
  'Whether the password, in the code page, matches a stored digest or a wrapped one; compared in constant time';

-- A fresh random salt on every call: VOLATILE. The salt comes from the kernel, not from a
-- backend's state, so workers may call it too.
CREATE FUNCTION sealtext_wrap(stored text) RETURNS text
  AS 'MODULE_PATHNAME', 'sealtext_wrap'
  LANGUAGE C VOLATILE STRICT PARALLEL SAFE COST 1000;
COMMENT ON FUNCTION sealtext_wrap(text) IS
  'Argon2id over a stored digest (19 MiB, 2 passes, 1 lane, random salt): $sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>';
