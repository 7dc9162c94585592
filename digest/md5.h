// Class MD5 of the Sealtext library: turns a password into the 32-character upper-case
// hexadecimal text of its digest.
//
// Each GetSealtext call encodes the password in the ANSI code page, runs the engine over those
// bytes from a fresh start and writes the four chaining words in RFC 1321's byte order. Nothing
// carries over from one call to the next. An object serves one thread, one call at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "digest/batch.h"
#include "digest/code_page.h"
#include "digest/digest_text.h"
#include "digest/engine.h"
#include "digest/password_batch.h"
#include "platform/classinfo.h"
#include "platform/object.h"

namespace digest {

// One password's outcome in GetSealtextBatch: its digest text, or an empty text and the run-time
// error number that GetSealtext would have raised for it (6 for one too long).
struct SealtextResult {
  std::u16string Text;
  std::int32_t Error = 0;
};

// Sealtext.MD5: creatable, default interface _MD5 with GetSealtext only, no events.
const platform::ClassInfo& MD5Class();

class MD5 : public platform::Object {
 public:
  // Error 5 for a code page that AnsiCodePage does not know.
  explicit MD5(std::int32_t codePage = kDefaultCodePage, const InitialValues& initialValues = kSealtextInitialValues);

  // Error 6 when the password's ANSI form has 32,768 bytes or more; the object stays usable.
  std::u16string GetSealtext(const std::u16string& Password);
  // The same digest as bytes, for a password held anywhere. Error 6 as GetSealtext. Unlike
  // GetSealtext it leaves the engine started afresh, holding nothing of the password.
  DigestBytes GetDigest(std::u16string_view password);

  // GetSealtext for every password, result i for password i, several digested at once through a
  // PasswordBatch (see DigestBatch for the path). A password that fails fails alone; the others get their texts.
  // Error 5 (for the call) when the path is not supported on this CPU.
  std::vector<SealtextResult> GetSealtextBatch(std::span<const std::u16string> Passwords,
                                               BatchPath path = BatchPath::Auto);
  std::vector<SealtextResult> GetSealtextBatch(std::span<const std::u16string_view> Passwords,
                                               BatchPath path = BatchPath::Auto);
  // GetSealtextBatch into one buffer, with no string made per password: the digest text of
  // Passwords[i] (32 upper-case ASCII digits) at Texts[32 * i] and 0 at Errors[i]; for one that
  // fails, 32 zero bytes and the error number that GetSealtext would raise for it. Error 5 (for
  // the call, nothing written) when the path is not supported or a buffer is too small.
  void GetSealtextBatch(std::span<const std::u16string_view> Passwords, std::span<char> Texts,
                        std::span<std::int32_t> Errors, BatchPath path = BatchPath::Auto);
  void GetSealtextBatch(std::span<const std::u16string> Passwords, std::span<char> Texts,
                        std::span<std::int32_t> Errors, BatchPath path = BatchPath::Auto);
  // The buffer form for passwords in UTF-8: an ASCII one is digested where it lies, with no copy;
  // one that is not UTF-8 fails alone with error 5.
  void GetSealtextBatchUtf8(std::span<const std::string_view> Passwords, std::span<char> Texts,
                            std::span<std::int32_t> Errors, BatchPath path = BatchPath::Auto);

  // The engine as the last GetSealtext left it: chaining words hold its digest, the block buffer is
  // wiped.
  const Engine& engine() const { return engine_; }
  // The conversion GetSealtext uses, for counting its work.
  const AnsiCodePage& conversion() const { return codePage_; }

  const platform::ClassInfo& Class() const override;
  // GetSealtext as a method with one argument; an empty or omitted argument is the empty text.
  platform::Variant Invoke(std::int32_t dispid, platform::InvokeKind kind,
                           std::span<const platform::Variant> args) override;

 private:
  std::u16string DigestOfText(std::u16string_view text);
  // Leaves the text's digest in the engine's chaining words.
  void RunDigest(std::u16string_view text);
  SensitiveBytes TextToAnsiBytes(std::u16string_view text);
  std::u16string StateToHex() const;
  static std::u16string WordsToHex(const std::array<Word, 4>& words);
  // The PasswordBatch for the path, made or remade when the path changes.
  PasswordBatch& BatchFor(BatchPath path);
  template <class Text>
  void BatchIntoBuffer(std::span<const Text> passwords, std::span<char> texts, std::span<std::int32_t> errors,
                       BatchPath path);
  template <class Text>
  std::vector<SealtextResult> BatchResults(std::span<const Text> passwords, BatchPath path);
  // Writes the 8 characters of one word.
  static void WordToHex(Word w, std::span<char16_t, 8> text);

  AnsiCodePage codePage_;
  InitialValues initialValues_;
  Engine engine_;
  std::unique_ptr<PasswordBatch> batch_;  // made by the first GetSealtextBatch, empty between calls
};

}  // namespace digest
