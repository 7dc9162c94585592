// Sealtext digests: the 32-character upper-case hexadecimal digest text of a password, from an
// MD5 engine that starts from chaining values of its own (digest/README.md lists them).
//
//   desklets::Sealtext sealtext;                    // code page 936
//   std::u16string text = sealtext.digest(u"secret");
//
// The password is converted to a Windows ANSI code page first. These digests are unsalted and
// fast to compute: use them only to check passwords against systems that already store them.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <desklets/export.h>

namespace desklets {

// A password the digest cannot take: number 6 when its code-page form has 32,768 bytes or more,
// 5 for an unknown code page.
class DESKLETS_EXPORT SealtextError : public std::runtime_error {
 public:
  SealtextError(int number, const std::string& description);
  int number() const noexcept { return number_; }

 private:
  int number_;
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

 private:
  struct Private;
  std::unique_ptr<Private> d;
};

// The digest text in code page 936. Throws SealtextError.
DESKLETS_EXPORT std::u16string sealtext(std::u16string_view password);

}  // namespace desklets
