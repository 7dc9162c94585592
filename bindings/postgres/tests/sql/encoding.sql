-- Text reaches the digest as UTF-8: a database in another encoding is refused when the extension
-- is created, and by each function that reaches the module some other way.
\set home :DBNAME
CREATE DATABASE sealtext_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
CREATE DATABASE sealtext_sql_ascii ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;

\c sealtext_sql_ascii
CREATE EXTENSION sealtext;
\echo :LAST_ERROR_SQLSTATE

\c sealtext_latin1
CREATE EXTENSION sealtext;
\echo :LAST_ERROR_SQLSTATE
SELECT count(*) AS functions_left_behind FROM pg_proc WHERE proname LIKE 'sealtext%';

CREATE FUNCTION sealtext(text) RETURNS text AS '$libdir/sealtext', 'sealtext_default' LANGUAGE C STRICT;
CREATE FUNCTION sealtext(text, integer) RETURNS text AS '$libdir/sealtext', 'sealtext_codepage' LANGUAGE C STRICT;
CREATE FUNCTION sealtext_verify(text, text) RETURNS boolean AS '$libdir/sealtext', 'sealtext_verify_default' LANGUAGE C STRICT;
CREATE FUNCTION sealtext_wrap(text) RETURNS text AS '$libdir/sealtext', 'sealtext_wrap' LANGUAGE C STRICT;
SELECT sealtext('abc');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext('abc', 1252);
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_verify('abc', '4EB101D94431F242BD9982E1B93A12F7');
\echo :LAST_ERROR_SQLSTATE
SELECT sealtext_wrap('4EB101D94431F242BD9982E1B93A12F7');
\echo :LAST_ERROR_SQLSTATE

\c :home
DROP DATABASE sealtext_latin1;
DROP DATABASE sealtext_sql_ascii;
