/*
 * sealtext: Sealtext digests in PostgreSQL.
 *
 *   sealtext(password text [, codepage integer]) returns text       the 32-digit digest text
 *   sealtext_verify(password text, stored text [, codepage integer])  against a digest or a wrapped one
 *   sealtext_wrap(stored text) returns text                          Argon2id over a stored digest
 *
 * The digest library is C++ and is reached through bridge.h only, which returns a status instead of
 * throwing. Errors are raised here, after the bridge call has returned, so no longjmp ever crosses a
 * C++ frame. No message names a password, and the statement and context, which may hold one, are
 * kept out of the server log for the errors raised here.
 */
#include "postgres.h"

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"

#include "bridge.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(sealtext_default);
PG_FUNCTION_INFO_V1(sealtext_codepage);
PG_FUNCTION_INFO_V1(sealtext_verify_default);
PG_FUNCTION_INFO_V1(sealtext_verify_codepage);
PG_FUNCTION_INFO_V1(sealtext_wrap);

/* The code page of the digest's Simplified Chinese users, the library's default. */
#define DEFAULT_CODE_PAGE 936

static void require_utf8_database(void) {
  if (GetDatabaseEncoding() != PG_UTF8)
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("sealtext needs a database in UTF8, and this one is in %s", GetDatabaseEncodingName()),
                    errhint("Create the database with ENCODING 'UTF8'.")));
}

static void report_failure(SealtextStatus status, int code_page, const SealtextFailure* failure) {
  switch (status) {
    case SEALTEXT_OK: return;
    case SEALTEXT_UNKNOWN_CODE_PAGE:
      ereport(ERROR,
              (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
               errmsg("code page %d is not one that sealtext digests in", code_page),
               errhint("Use 936, 932, 949, 950, 874 or 1250 to 1258."), errhidestmt(true), errhidecontext(true)));
      break;
    case SEALTEXT_TOO_LONG:
      ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED), errmsg("password too long for a sealtext digest"),
                      errdetail("A password may have at most 32767 bytes in its code page (%d).", code_page),
                      errhidestmt(true), errhidecontext(true)));
      break;
    case SEALTEXT_NOT_UTF8:
      ereport(ERROR, (errcode(ERRCODE_CHARACTER_NOT_IN_REPERTOIRE), errmsg("password is not valid UTF-8"),
                      errhidestmt(true), errhidecontext(true)));
      break;
    case SEALTEXT_MALFORMED_STORED:
      ereport(ERROR, (errcode(ERRCODE_INVALID_TEXT_REPRESENTATION),
                      errmsg("stored value is neither a sealtext digest nor a wrapped digest"),
                      errdetail("A digest is 32 hexadecimal digits; a wrapped digest is what sealtext_wrap returns."),
                      errhidestmt(true), errhidecontext(true)));
      break;
    case SEALTEXT_OUT_OF_MEMORY:
      ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory in sealtext"), errhidestmt(true),
                      errhidecontext(true)));
      break;
    case SEALTEXT_INTERNAL:
      ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("sealtext failed: %s", failure->description),
                      errhidestmt(true), errhidecontext(true)));
      break;
  }
  elog(ERROR, "sealtext: unknown status %d", (int)status);
}

/*
 * PG_GETARG_TEXT_PP gives a detoasted copy when the value was compressed or stored out of line;
 * such a copy was made for this call alone, and is wiped before it is freed.
 */
static void release_password(FunctionCallInfo fcinfo, int n, text* password) {
  if ((Pointer)password != DatumGetPointer(PG_GETARG_DATUM(n))) {
    explicit_bzero(password, VARSIZE_ANY(password));
    pfree(password);
  }
}

static Datum digest_text(FunctionCallInfo fcinfo, int code_page) {
  text* password;
  text* result;
  char digest[SEALTEXT_DIGEST_LENGTH];
  SealtextFailure failure;
  SealtextStatus status;

  require_utf8_database();
  password = PG_GETARG_TEXT_PP(0);
  status = sealtext_bridge_digest(VARDATA_ANY(password), VARSIZE_ANY_EXHDR(password), code_page, digest, &failure);
  release_password(fcinfo, 0, password);
  report_failure(status, code_page, &failure);
  result = cstring_to_text_with_len(digest, SEALTEXT_DIGEST_LENGTH);
  explicit_bzero(digest, sizeof digest);
  PG_RETURN_TEXT_P(result);
}

static Datum verify_text(FunctionCallInfo fcinfo, int code_page) {
  text* password;
  text* stored;
  bool matches = false;
  SealtextFailure failure;
  SealtextStatus status;

  require_utf8_database();
  password = PG_GETARG_TEXT_PP(0);
  stored = PG_GETARG_TEXT_PP(1);
  status = sealtext_bridge_verify(VARDATA_ANY(password), VARSIZE_ANY_EXHDR(password), VARDATA_ANY(stored),
                                  VARSIZE_ANY_EXHDR(stored), code_page, &matches, &failure);
  release_password(fcinfo, 0, password);
  PG_FREE_IF_COPY(stored, 1);
  report_failure(status, code_page, &failure);
  PG_RETURN_BOOL(matches);
}

Datum sealtext_default(PG_FUNCTION_ARGS) { return digest_text(fcinfo, DEFAULT_CODE_PAGE); }

Datum sealtext_codepage(PG_FUNCTION_ARGS) { return digest_text(fcinfo, PG_GETARG_INT32(1)); }

Datum sealtext_verify_default(PG_FUNCTION_ARGS) { return verify_text(fcinfo, DEFAULT_CODE_PAGE); }

Datum sealtext_verify_codepage(PG_FUNCTION_ARGS) { return verify_text(fcinfo, PG_GETARG_INT32(2)); }

Datum sealtext_wrap(PG_FUNCTION_ARGS) {
  text* stored;
  char wrapped[SEALTEXT_WRAPPED_CAPACITY];
  size_t wrapped_length = 0;
  SealtextFailure failure;
  SealtextStatus status;

  require_utf8_database();
  stored = PG_GETARG_TEXT_PP(0);
  status = sealtext_bridge_wrap(VARDATA_ANY(stored), VARSIZE_ANY_EXHDR(stored), wrapped, &wrapped_length, &failure);
  PG_FREE_IF_COPY(stored, 0);
  if (status == SEALTEXT_MALFORMED_STORED)
    ereport(ERROR, (errcode(ERRCODE_INVALID_TEXT_REPRESENTATION),
                    errmsg("sealtext_wrap takes a stored digest: 32 hexadecimal digits"), errhidestmt(true),
                    errhidecontext(true)));
  report_failure(status, DEFAULT_CODE_PAGE, &failure);
  PG_RETURN_TEXT_P(cstring_to_text_with_len(wrapped, (int)wrapped_length));
}
