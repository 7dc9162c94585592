/*
 * The extension's way into the C++ digest library, callable from C.
 *
 * The PostgreSQL side (sealtext.c) is C: an error there is a longjmp, which must never pass over a
 * C++ frame whose destructors would then not run. So each call here catches everything in C++,
 * destroys its objects and returns a status; the C side raises the PostgreSQL error afterwards.
 * No function here allocates through PostgreSQL or throws, and no description names the password;
 * Argon2id's working memory alone comes from the allocator that sealtext.c sets, which returns
 * null rather than raise, and a cancel reaches Argon2id through the stop check it sets, which
 * only reads PostgreSQL's interrupt flags.
 */
#ifndef SEALTEXT_BRIDGE_H
#define SEALTEXT_BRIDGE_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum SealtextStatus {
  SEALTEXT_OK = 0,
  SEALTEXT_UNKNOWN_CODE_PAGE, /* error 5 for the code page */
  SEALTEXT_TOO_LONG,          /* error 6: 32,768 bytes or more in the code page */
  SEALTEXT_NOT_UTF8,          /* error 5 for the password's text */
  SEALTEXT_MALFORMED_STORED,  /* error 5 for a stored digest or wrapped value */
  SEALTEXT_OUT_OF_MEMORY,     /* error 7 */
  SEALTEXT_INTERNAL,          /* anything else; the description says what */
  SEALTEXT_BEYOND_LIMIT,      /* a wrapped value asking for more than the limits; the failure says which */
  SEALTEXT_STOPPED            /* the stop check ended Argon2id between two of its segments */
} SealtextStatus;

enum { SEALTEXT_DIGEST_LENGTH = 32, SEALTEXT_WRAPPED_CAPACITY = 256, SEALTEXT_DESCRIPTION_CAPACITY = 256 };

/* What a failed call leaves for its error message: the description for SEALTEXT_INTERNAL; the limit
 * ("memory_kib", "passes" or "lanes"), what the value asked and what the limit allows for
 * SEALTEXT_BEYOND_LIMIT. */
typedef struct SealtextFailure {
  char description[SEALTEXT_DESCRIPTION_CAPACITY];
  const char* limit;
  unsigned asked;
  unsigned allowed;
} SealtextFailure;

/* The most a wrapped value may ask of a verification. */
typedef struct SealtextLimits {
  unsigned max_memory_kib;
  unsigned max_passes;
} SealtextLimits;

/* Where Argon2id takes its working memory in this process; allocate returns null when it cannot. */
void sealtext_bridge_set_allocator(void* (*allocate)(size_t bytes), void (*release)(void* memory, size_t bytes));

/* What Argon2id asks before each of its segments (a quarter pass over one lane); true ends it, its
 * memory released, with SEALTEXT_STOPPED. It must only read state, never raise. */
void sealtext_bridge_set_stop_check(bool (*stop_requested)(void));

/* The 32 upper-case hexadecimal digits of a UTF-8 password's digest in the code page. */
SealtextStatus sealtext_bridge_digest(const char* password, size_t length, int code_page,
                                      char digest[SEALTEXT_DIGEST_LENGTH], SealtextFailure* failure);

/* Whether the password matches a stored digest or wrapped value, in constant time, on this thread
 * alone. The stored value is checked first: a malformed one, or a wrapped one beyond the limits, is
 * refused before the password is digested or any of the value's memory is taken. */
SealtextStatus sealtext_bridge_verify(const char* password, size_t length, const char* stored, size_t stored_length,
                                      int code_page, const SealtextLimits* limits, bool* matches,
                                      SealtextFailure* failure);

/* Clears memory that held a password or its digest, in a way the compiler keeps. */
void sealtext_bridge_wipe(void* memory, size_t bytes);

/* The wrapped form of a stored digest, with a fresh random salt; *wrapped_length bytes, no NUL. */
SealtextStatus sealtext_bridge_wrap(const char* stored, size_t stored_length, char wrapped[SEALTEXT_WRAPPED_CAPACITY],
                                    size_t* wrapped_length, SealtextFailure* failure);

#ifdef __cplusplus
}
#endif

#endif /* SEALTEXT_BRIDGE_H */
