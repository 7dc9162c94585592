-- The functions as SQL sees them: digests, code pages, verification, wrapping, NULLs.
CREATE EXTENSION sealtext;

-- The digests that digest/README.md publishes (code page 936).
SELECT password, sealtext(password) AS digest, sealtext(password) = published AS as_published
FROM (VALUES ('', 'A529B29E7573A3E8263C787914E81A8A'),
             ('abc', '4EB101D94431F242BD9982E1B93A12F7'),
             ('password', '9A8C499738971C6E25C1C5558288D28F'),
             ('密码', '6E2561B52B0C38ABF570F0060CB99F15')) AS t(password, published);

-- The code page decides the bytes that are digested.
SELECT sealtext('密码', 936) = sealtext('密码') AS default_is_936,
       sealtext('abc', 1252) = sealtext('abc') AS ascii_alike_in_1252,
       sealtext('密码', 1252) = sealtext('??', 1252) AS missing_characters_become_question_marks,
       sealtext('密码', 950) <> sealtext('密码') AS big5_bytes_differ,
       sealtext('¥', 932) = sealtext(E'\\', 932) AS yen_sign_is_backslash_in_932,
       sealtext('Ạ', 1258) = sealtext(E'A\u0323', 1258) AS one_spelling_in_1258;

-- 32,767 bytes in the code page is the longest password (errors.sql has one byte more).
SELECT length(sealtext(repeat('x', 32767))) AS longest_ascii,
       length(sealtext(repeat('密', 16383) || 'x')) AS longest_chinese;

-- A password stored out of line, or compressed, is digested as its text.
CREATE TEMP TABLE stored_passwords (storage text, password text);
ALTER TABLE stored_passwords ALTER COLUMN password SET STORAGE EXTERNAL;
INSERT INTO stored_passwords VALUES ('out of line', repeat('abc', 5000));
ALTER TABLE stored_passwords ALTER COLUMN password SET STORAGE EXTENDED;
INSERT INTO stored_passwords VALUES ('compressed', repeat('密码', 4000));
SELECT storage, pg_column_size(password) < octet_length(password) AS compressed,
       sealtext(password) = sealtext(password || '') AS same_digest,
       sealtext_verify(password, sealtext(password || '')) AS verifies
FROM stored_passwords ORDER BY storage DESC;

-- Verification against a digest: either case, in constant time (the library's).
SELECT sealtext_verify('password', '9A8C499738971C6E25C1C5558288D28F') AS right_password,
       sealtext_verify('password', '9a8c499738971c6e25c1c5558288d28f') AS lower_case_digest,
       sealtext_verify('Password', '9A8C499738971C6E25C1C5558288D28F') AS other_case,
       sealtext_verify('passwort', '9A8C499738971C6E25C1C5558288D28F') AS last_letter,
       sealtext_verify('', 'A529B29E7573A3E8263C787914E81A8A') AS empty_password,
       sealtext_verify('密码', sealtext('密码', 950), 950) AS in_code_page_950,
       sealtext_verify('密码', sealtext('密码', 950)) AS in_another_code_page;

-- Wrapping: Argon2id over the digest with a fresh salt each time; the wrapped form verifies.
CREATE TEMP TABLE wrapped AS
SELECT sealtext_wrap('9A8C499738971C6E25C1C5558288D28F') AS once,
       sealtext_wrap('9A8C499738971C6E25C1C5558288D28F') AS again,
       sealtext_wrap('9a8c499738971c6e25c1c5558288d28f') AS lower_case;
SELECT once ~ '^\$sealtext-argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$' AS phc_form,
       once <> again AS fresh_salt,
       sealtext_verify('password', once) AS right_password,
       sealtext_verify('password', again) AS right_password_again,
       sealtext_verify('password', lower_case) AS wrapped_lower_case,
       sealtext_verify('Password', once) AS other_case,
       sealtext_verify('', once) AS empty_password
FROM wrapped;

-- STRICT: NULL in, NULL out, and no call.
SELECT sealtext(NULL) IS NULL AS digest,
       sealtext(NULL, 936) IS NULL AS digest_null_password,
       sealtext('abc', NULL) IS NULL AS digest_null_code_page,
       sealtext_verify(NULL, 'A529B29E7573A3E8263C787914E81A8A') IS NULL AS verify_null_password,
       sealtext_verify('abc', NULL) IS NULL AS verify_null_stored,
       sealtext_verify('abc', 'A529B29E7573A3E8263C787914E81A8A', NULL) IS NULL AS verify_null_code_page,
       sealtext_wrap(NULL) IS NULL AS wrap;

-- What the planner is told: the digest depends on its arguments alone (an index can hold it); the
-- verification is STABLE, so that the planner never runs it or puts its result in a plan; wrapping
-- draws a salt. All run in parallel workers.
SELECT p.oid::regprocedure AS function, provolatile, proisstrict, proparallel
FROM pg_proc p JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid
JOIN pg_extension e ON d.refclassid = 'pg_extension'::regclass AND d.refobjid = e.oid
WHERE e.extname = 'sealtext' ORDER BY 1::text;

-- IMMUTABLE lets an index hold the digests.
CREATE TEMP TABLE accounts (name text, password text);
CREATE INDEX ON accounts (sealtext(password));
INSERT INTO accounts VALUES ('ann', 'abc'), ('bob', 'password');
SET enable_seqscan = off;
SELECT name FROM accounts WHERE sealtext(password) = '4EB101D94431F242BD9982E1B93A12F7';
RESET enable_seqscan;
