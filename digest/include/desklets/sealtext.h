// Sealtext digests: the 32-character upper-case hexadecimal digest text of a password, from an
// MD5 engine that starts from chaining values of its own (digest/README.md lists them).
//
//   desklets::Sealtext sealtext;                    // code page 936
//   std::u16string text = sealtext.digest(u"secret");
//
// The password is converted to a Windows ANSI code page first. These digests are unsalted and
// fast to compute: use them only to check passwords against systems that already store them, and
// wrap the stored ones (wrapSealtext) so that a stolen table costs an attacker Argon2id per guess.
//
//   std::string stored = desklets::wrapSealtext("9A8C499738971C6E25C1C5558288D28F");
//   bool ok = desklets::verifySealtextUtf8("password", stored);   // either form of stored value
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#if __cplusplus >= 202002L
#include <span>
#endif
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <desklets/export.h>
#include <desklets/wrap_limits.h>

namespace desklets {

// A password the digest cannot take: number 6 when its code-page form has 32,768 bytes or more,
// 5 for an unknown code page, a malformed stored value or a bad argument, 7 when Argon2id cannot
// have its memory (out of memory), 18 when the host's stop check ended it (setWrapStopCheck).
class DESKLETS_EXPORT SealtextError : public std::runtime_error {
 public:
  SealtextError(int number, const std::string& description);
  int number() const noexcept { return number_; }

 private:
  int number_;
};

// A wrapped stored value that asks for more than the verifier's WrapLimits allow, refused before
// any of its memory is taken: number 5, with the limit ("memory_kib", "passes" or "lanes"), what
// the value asked and what the limit allows.
class DESKLETS_EXPORT SealtextLimitError : public SealtextError {
 public:
  SealtextLimitError(const char* limit, std::uint32_t asked, std::uint32_t allowed, const std::string& description);
  const char* limit() const noexcept { return limit_; }
  std::uint32_t asked() const noexcept { return asked_; }
  std::uint32_t allowed() const noexcept { return allowed_; }

 private:
  const char* limit_;
  std::uint32_t asked_;
  std::uint32_t allowed_;
};

// The 16 bytes of a digest in the order its text shows them.
using SealtextDigest = std::array<std::uint8_t, 16>;

// 32 hexadecimal digits, either case; nullopt for anything else.
DESKLETS_EXPORT std::optional<SealtextDigest> parseSealtext(std::string_view text) noexcept;
// The 32 upper-case digits.
DESKLETS_EXPORT std::string sealtextText(const SealtextDigest& digest);
// Compares all 16 bytes whatever the first difference (time tells nothing).
DESKLETS_EXPORT bool sameSealtext(const SealtextDigest& a, const SealtextDigest& b) noexcept;

// One password's outcome in a batch: its digest text (32 characters), or an empty text and the error
// number that digest() would have thrown for it.
struct SealtextOutcome {
  std::u16string text;
  int error = 0;
};

// A stored value, read and checked before any password is: a digest text (32 hexadecimal digits,
// either case) or a wrapped digest (wrapSealtext) within the limits. Sealtext::verify matches a
// password against it; the stored digest or hash it holds is wiped when it goes.
//
//   const desklets::SealtextStoredValue stored(row.digest);     // throws for a malformed value
//   bool ok = desklets::Sealtext().verifyUtf8(password, stored);
class DESKLETS_EXPORT SealtextStoredValue {
 public:
  // Throws SealtextError 5 for a malformed value, or with wrappedOnly for anything but a wrapped
  // one (a bare digest would skip the Argon2id that the caller counts on); SealtextLimitError for a
  // wrapped value that asks for more than the limits allow, before any of its memory is taken.
  explicit SealtextStoredValue(std::string_view stored, const WrapLimits& limits = {}, bool wrappedOnly = false);
  ~SealtextStoredValue();
  // A moved-from object may only be assigned to or destroyed.
  SealtextStoredValue(SealtextStoredValue&&) noexcept;
  SealtextStoredValue& operator=(SealtextStoredValue&&) noexcept;

  bool isWrapped() const noexcept;

 private:
  friend class Sealtext;
  struct Private;
  std::unique_ptr<Private> d;
};

class DESKLETS_EXPORT Sealtext {
 public:
  // The Windows code page the password is digested in: 936 (GBK), 1252, 932, 950, ...
  explicit Sealtext(int codePage = 936);
  ~Sealtext();
  // A moved-from object may only be assigned to or destroyed.
  Sealtext(Sealtext&&) noexcept;
  Sealtext& operator=(Sealtext&&) noexcept;

  // Each call stands alone: nothing carries over from one password to the next, and the object
  // keeps no copy of it. Throws SealtextError.
  std::u16string digest(std::u16string_view password);
  // Same as digest() for a UTF-8 password; invalid UTF-8 is error 5.
  std::string digestUtf8(std::string_view password);
#if __cplusplus >= 202002L
  // digest() of every password, outcome i for password i, many at once on the CPU's SIMD lanes.
  // A password that fails fails alone; never throws for one password's fault. (C++20: std::span.)
  std::vector<SealtextOutcome> digestMany(std::span<const std::u16string_view> passwords);
  // digestMany into one buffer, with no string made per password: the 32 upper-case ASCII digits of
  // password i's digest at texts[32 * i] and 0 at errors[i]; for one that fails, 32 zero bytes and
  // the error number that digest() would have thrown for it. Throws SealtextError 5, with nothing
  // written, when texts holds fewer than 32 characters a password or errors fewer than one.
  void digestMany(std::span<const std::u16string_view> passwords, std::span<char> texts, std::span<int> errors);
  // The same for passwords in UTF-8 (invalid UTF-8 fails alone, error 5). An ASCII password is
  // digested where it lies, with no copy made of it.
  void digestManyUtf8(std::span<const std::string_view> passwords, std::span<char> texts, std::span<int> errors);
#endif
  // Whether the password matches the stored value, its digest taken in this object's code page:
  // the digests compared in constant time, or Argon2id over the digest with the stored salt and
  // parameters and its hash compared in constant time. Throws SealtextError 6 for a password too
  // long, 7 when Argon2id cannot have its memory, 18 when the host's stop check ended it.
  bool verify(std::u16string_view password, const SealtextStoredValue& stored);
  // Same, for a password in UTF-8 (invalid UTF-8: error 5).
  bool verifyUtf8(std::string_view password, const SealtextStoredValue& stored);

 private:
  struct Private;
  std::unique_ptr<Private> d;
};

// The digest text in code page 936. Throws SealtextError.
DESKLETS_EXPORT std::u16string sealtext(std::u16string_view password);

// Argon2id (libargon2, the reference implementation) over a stored digest, so that a stolen table
// costs an attacker Argon2id per guess. Defaults are OWASP's: 19 MiB, 2 passes, 1 lane. Accepted:
// 1 to 16 lanes, 1 to 16 passes, 8 KiB per lane to 2 GiB of memory, and memory times passes at
// most 4 GiB (4,194,304 KiB).
struct WrapParameters {
  std::uint32_t memoryKiB = 19456;
  std::uint32_t iterations = 2;
  std::uint32_t parallelism = 1;
};

// The wrapped form of a stored digest text (32 hex digits, either case; hashed as its 32 upper-case ASCII
// characters) with 16 random bytes of salt (getrandom) and a 32-byte hash:
//   $sealtext-argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>
// salt and hash in unpadded standard base64 as PHC strings have them. Throws SealtextError 5 for a text that
// is not a digest or parameters outside the accepted ranges.
DESKLETS_EXPORT std::string wrapSealtext(std::string_view storedDigest, const WrapParameters& parameters = {});
// The same with a salt of the caller's (exactly 16 bytes), for a caller that must get one value for one
// salt (a web framework's encode(password, salt)). Use a fresh random salt for every stored value.
DESKLETS_EXPORT std::string wrapSealtext(std::string_view storedDigest, const WrapParameters& parameters,
                                         const std::array<std::uint8_t, 16>& salt);
// Whether the text has the wrapped form's prefix ("$sealtext-argon2id$").
DESKLETS_EXPORT bool isWrappedSealtext(std::string_view stored) noexcept;

// What a wrapped value records.
struct WrappedSealtext {
  WrapParameters parameters;
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> hash{};
};
// A wrapped value in exactly the form wrapSealtext writes, with parameters in the accepted ranges;
// nullopt for anything else. Linear in the text's length; allocates nothing.
DESKLETS_EXPORT std::optional<WrappedSealtext> parseWrappedSealtext(std::string_view stored) noexcept;
// The password against a stored value: a digest text, or a wrapped one. Constant-time compare of the
// digest or of the Argon2id hash. Throws SealtextError: 5 for a malformed stored value (a wrapped one
// asking for parameters outside the accepted ranges among them) or unknown code page, 6 for a password
// too long. Never puts the password in a message.
DESKLETS_EXPORT bool verifySealtext(std::u16string_view password, std::string_view stored, int codePage = 936);
// Same, for a password in UTF-8 (invalid UTF-8: error 5).
DESKLETS_EXPORT bool verifySealtextUtf8(std::string_view password, std::string_view stored, int codePage = 936);

// One line of a file of stored digests, ID<TAB>DIGEST or DIGEST alone, as sealtext wrap and audit
// read it: the ID is everything before the first tab and the rest must be the digest. An accepted
// line has its ID (a bare digest's is its line number) and digest; a refused one only its number and
// why, never quoting it.
struct SealtextStoredLine {
  long line = 0;  // from 1
  std::string id;
  SealtextDigest digest{};
  std::string fault;  // empty for an accepted line
};

// The lines of `text`, whole lines of such a file, the first of them line `firstLine`. Lines end in
// "\n" or "\r\n" (the last may have no end); a line longer than 4,096 bytes is refused; empty
// lines are passed over; a UTF-8 byte order mark is passed over at the start of the file only
// (`fileStart`). Line numbers are longs from 1: a `firstLine` below 1, or lines whose numbers would
// pass the largest long, are SealtextError 5, with nothing read.
DESKLETS_EXPORT std::vector<SealtextStoredLine> readStoredSealtexts(std::string_view text, long firstLine = 1,
                                                                    bool fileStart = true);

// verifySealtext and verifySealtextUtf8 within the limits given; the others use the defaults.
// Error 7 when Argon2id cannot have the memory the value asks for.
DESKLETS_EXPORT bool verifySealtext(std::u16string_view password, std::string_view stored, int codePage,
                                    const WrapLimits& limits);
DESKLETS_EXPORT bool verifySealtextUtf8(std::string_view password, std::string_view stored, int codePage,
                                        const WrapLimits& limits);

// Where Argon2id takes its working memory in this process, for a host that accounts for memory
// itself (a database server); malloc unless set. allocate returns null when it cannot (error 7);
// both run on the thread that wraps or verifies. Set it once, before any wrapping or verification.
DESKLETS_EXPORT void setWrapAllocator(void* (*allocate)(std::size_t bytes),
                                      void (*release)(void* memory, std::size_t bytes)) noexcept;

// A check that lets a host stop a wrap or verification part way (a database server answering a
// query cancel). It is asked on the thread that computes, before each quarter pass over each lane
// of Argon2id; when it returns true the computation ends there, its memory released, with
// SealtextError 18 ("User interrupt occurred"). It must not throw or jump out. With a check set,
// Argon2id runs on the calling thread alone (lanes in turn) and gives the same hash. Null, the
// default: never stopped. Set it once, before any wrapping or verification.
DESKLETS_EXPORT void setWrapStopCheck(bool (*stopRequested)()) noexcept;

}  // namespace desklets
