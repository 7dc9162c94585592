// A font description and the late-bound font object that constituents hand out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dispatch.h"
#include "platform/locale.h"

namespace host {

struct FontDesc {
  std::u16string name;
  float size = 9;  // points
  std::int16_t weight = 400;
  std::int16_t charset = 0;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

// Members: Name, Size, Bold, Weight, Charset, Italic, Underline, Strikethrough. `Size` accepts any
// number or a number text (in the locale); 380 for a size that is not positive or above 2048.
class StdFont : public platform::Dispatch {
 public:
  explicit StdFont(FontDesc desc, platform::Locale locale = platform::Locale::Default())
      : desc_(std::move(desc)), locale_(std::move(locale)) {}

  const FontDesc& desc() const { return desc_; }

  platform::Variant Get(std::string_view member) override;
  void Let(std::string_view member, const platform::Variant& value) override;
  platform::Variant Call(std::string_view member, std::span<const platform::Variant> args) override;

 private:
  FontDesc desc_;
  platform::Locale locale_;
};

}  // namespace host
