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
 *
 * A wrapped stored value chooses its own Argon2id cost, so a superuser bounds it: sealtext.max_memory_kib
 * and sealtext.max_passes (64 MiB and 10 passes by default, so that 16 verifications at once stay
 * under 1 GiB). A value asking for more is refused before any of its memory is taken. Argon2id runs
 * on the backend's own thread, and its memory comes from a memory context of its own, so that it
 * shows in the server's accounting. A query cancel, statement_timeout or termination stops it
 * before its next segment (a quarter pass over one lane): the stop check only reads the flags that
 * PostgreSQL's signal handlers set, the library returns, its memory released, and the error is
 * then raised here by CHECK_FOR_INTERRUPTS, as PostgreSQL raises it anywhere.
 */
#include "postgres.h"

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/memutils.h"

#include "bridge.h"

PG_MODULE_MAGIC;

void _PG_init(void);

PG_FUNCTION_INFO_V1(sealtext_default);
PG_FUNCTION_INFO_V1(sealtext_codepage);
PG_FUNCTION_INFO_V1(sealtext_verify_default);
PG_FUNCTION_INFO_V1(sealtext_verify_codepage);
PG_FUNCTION_INFO_V1(sealtext_wrap);

/* The code page of the digest's Simplified Chinese users, the library's default. */
#define DEFAULT_CODE_PAGE 936

/* What a wrapped value may ask of sealtext_verify (superuser settings). */
static int max_memory_kib = 65536;
static int max_passes = 10;

/* The memory context Argon2id takes its memory from during one call, and the most it held. */
static MemoryContext argon2_memory = NULL;
static Size argon2_peak = 0;

/* Argon2id's allocator: null, never an error, when the memory cannot be had (a longjmp must not
 * cross the C++ frames below). */
static void* argon2_allocate(size_t bytes) {
  void* memory;
  if (argon2_memory == NULL) return NULL;
  memory = MemoryContextAllocExtended(argon2_memory, bytes, MCXT_ALLOC_HUGE | MCXT_ALLOC_NO_OOM);
  if (memory != NULL) argon2_peak = Max(argon2_peak, MemoryContextMemAllocated(argon2_memory, false));
  return memory;
}

static void argon2_release(void* memory, size_t bytes) {
  (void)bytes;
  pfree(memory);
}

/* Whether CHECK_FOR_INTERRUPTS would now end the statement or the backend: a query cancel (also
 * how statement_timeout arrives) or a termination, while interrupts are not held off. Other
 * pending interrupts (a barrier, a memory context log) are left for the next check. */
static bool argon2_stop_requested(void) {
  return InterruptPending && InterruptHoldoffCount == 0 && CritSectionCount == 0 &&
         (ProcDiePending || (QueryCancelPending && QueryCancelHoldoffCount == 0));
}

void _PG_init(void) {
  DefineCustomIntVariable("sealtext.max_memory_kib",
                          "The most memory a wrapped stored value may ask sealtext_verify to take.",
                          "A value asking for more is refused before any memory is taken.", &max_memory_kib, 65536, 8,
                          2097152, PGC_SUSET, GUC_UNIT_KB, NULL, NULL, NULL);
  DefineCustomIntVariable("sealtext.max_passes", "The most Argon2id passes a wrapped stored value may ask for.",
                          "A value asking for more is refused before any work.", &max_passes, 10, 1, 16, PGC_SUSET, 0,
                          NULL, NULL, NULL);
  MarkGUCPrefixReserved("sealtext");
  sealtext_bridge_set_allocator(argon2_allocate, argon2_release);
  sealtext_bridge_set_stop_check(argon2_stop_requested);
}

/* A memory context for the Argon2id of one call, under the call's own. */
static void begin_argon2(void) {
  argon2_memory = AllocSetContextCreate(CurrentMemoryContext, "sealtext Argon2id", ALLOCSET_SMALL_SIZES);
  argon2_peak = 0;
}

static void end_argon2(void) {
  if (argon2_peak > 0)
    elog(DEBUG1, "sealtext: Argon2id took %zu kB in memory context \"sealtext Argon2id\"", argon2_peak / 1024);
  MemoryContextDelete(argon2_memory);
  argon2_memory = NULL;
}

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
    case SEALTEXT_STOPPED:
      /* The stop check saw a cancel or termination pending: PostgreSQL raises its own error. */
      CHECK_FOR_INTERRUPTS();
      ereport(ERROR, (errcode(ERRCODE_QUERY_CANCELED), errmsg("canceling statement: sealtext was stopped"),
                      errhidestmt(true), errhidecontext(true)));
      break;
    case SEALTEXT_BEYOND_LIMIT:
      if (strcmp(failure->limit, "memory_kib") == 0)
        ereport(ERROR,
                (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                 errmsg("stored value asks for %u kB of memory, more than sealtext.max_memory_kib allows (%u kB)",
                        failure->asked, failure->allowed),
                 errhint("A superuser can raise sealtext.max_memory_kib."), errhidestmt(true), errhidecontext(true)));
      else if (strcmp(failure->limit, "passes") == 0)
        ereport(ERROR,
                (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                 errmsg("stored value asks for %u passes, more than sealtext.max_passes allows (%u)", failure->asked,
                        failure->allowed),
                 errhint("A superuser can raise sealtext.max_passes."), errhidestmt(true), errhidecontext(true)));
      else
        ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                        errmsg("stored value asks for %u %s, more than sealtext allows (%u)", failure->asked,
                               failure->limit, failure->allowed),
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
    sealtext_bridge_wipe(password, VARSIZE_ANY(password));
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
  sealtext_bridge_wipe(digest, sizeof digest);
  PG_RETURN_TEXT_P(result);
}

static Datum verify_text(FunctionCallInfo fcinfo, int code_page) {
  text* password;
  text* stored;
  bool matches = false;
  SealtextLimits limits;
  SealtextFailure failure;
  SealtextStatus status;

  require_utf8_database();
  /* A cancel that arrived while an earlier row was verified stops the query before this one. */
  CHECK_FOR_INTERRUPTS();
  password = PG_GETARG_TEXT_PP(0);
  stored = PG_GETARG_TEXT_PP(1);
  limits.max_memory_kib = (unsigned)max_memory_kib;
  limits.max_passes = (unsigned)max_passes;
  begin_argon2();
  status = sealtext_bridge_verify(VARDATA_ANY(password), VARSIZE_ANY_EXHDR(password), VARDATA_ANY(stored),
                                  VARSIZE_ANY_EXHDR(stored), code_page, &limits, &matches, &failure);
  end_argon2();
  release_password(fcinfo, 0, password);
  PG_FREE_IF_COPY(stored, 1);
  report_failure(status, code_page, &failure);
  CHECK_FOR_INTERRUPTS();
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
  CHECK_FOR_INTERRUPTS();
  stored = PG_GETARG_TEXT_PP(0);
  begin_argon2();
  status = sealtext_bridge_wrap(VARDATA_ANY(stored), VARSIZE_ANY_EXHDR(stored), wrapped, &wrapped_length, &failure);
  end_argon2();
  PG_FREE_IF_COPY(stored, 0);
  if (status == SEALTEXT_MALFORMED_STORED)
    ereport(ERROR, (errcode(ERRCODE_INVALID_TEXT_REPRESENTATION),
                    errmsg("sealtext_wrap takes a stored digest: 32 hexadecimal digits"), errhidestmt(true),
                    errhidecontext(true)));
  report_failure(status, DEFAULT_CODE_PAGE, &failure);
  CHECK_FOR_INTERRUPTS();
  PG_RETURN_TEXT_P(cstring_to_text_with_len(wrapped, (int)wrapped_length));
}
