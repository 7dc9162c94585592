#include <desklets/sealtext.h>

#include "digest/md5.h"
#include "platform/error.h"

namespace desklets {

namespace {
template <class F>
auto Translated(F f) {
  try {
    return f();
  } catch (const platform::RuntimeError& e) {
    throw SealtextError(e.number(), e.what());
  }
}
}  // namespace

SealtextError::SealtextError(int number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

struct Sealtext::Private {
  explicit Private(int codePage) : md5(codePage) {}
  digest::MD5 md5;
};

Sealtext::Sealtext(int codePage) : d(Translated([codePage] { return std::make_unique<Private>(codePage); })) {}
Sealtext::~Sealtext() = default;
Sealtext::Sealtext(Sealtext&&) noexcept = default;
Sealtext& Sealtext::operator=(Sealtext&&) noexcept = default;

std::u16string Sealtext::digest(std::u16string_view password) {
  // GetSealtext takes a string; the copy is wiped before it is freed.
  std::u16string text(password);
  struct Wipe {
    std::u16string& s;
    ~Wipe() {
      volatile char16_t* p = s.data();
      for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    }
  } wipe{text};
  return Translated([&] { return d->md5.GetSealtext(text); });
}

std::u16string sealtext(std::u16string_view password) { return Sealtext().digest(password); }

}  // namespace desklets
