/* The yardstick for the sealtext command: the loop a user would write in its place. One password a
   line from standard input with fgets, OpenSSL's MD5 started from our initial words, the digest
   text written with fputs. Lines of ASCII only, as in the benchmark's inputs. */
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  static char line[32772];
  static const char digits[] = "0123456789ABCDEF";
  char text[34];
  unsigned char digest[MD5_DIGEST_LENGTH];
  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
      --length;
      if (length > 0 && line[length - 1] == '\r') --length;
    }
    MD5_CTX context;
    MD5_Init(&context);
    context.A = 0x6A09E667;
    context.B = 0xBB67AE85;
    context.C = 0x3C6EF372;
    context.D = 0xA54FF53A;
    MD5_Update(&context, line, length);
    MD5_Final(digest, &context);
    for (int k = 0; k < MD5_DIGEST_LENGTH; ++k) {
      text[2 * k] = digits[digest[k] >> 4];
      text[2 * k + 1] = digits[digest[k] & 0xF];
    }
    text[32] = '\n';
    text[33] = '\0';
    fputs(text, stdout);
  }
  return 0;
}
