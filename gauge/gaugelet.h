// Gaugelet: a progress bar drawn from two pictures and a centred percentage text.
//
// The host sets three whole numbers, Max, Min and Value. The bar shows Value / Max twice: as the
// caption of Label1 ("33%", the text Text() gives) and as the width of the fill picture pngFront
// over the back picture pngBack. A value that breaks the range rules is refused with the message
// box "无效的值" and changes nothing; the let still succeeds. The display follows Value / Max,
// not the span from Min, and a let checks only against the other two values as they are at that
// moment. A resize lays the constituents out and then refreshes, so the fill keeps its share of
// the new width.
#pragma once

#include <cstdint>

#include "gauge/identity.h"
#include "host/user_control.h"

namespace gauge {

// The prompt of the message box that refuses a value.
inline constexpr char16_t kInvalidValue[] = u"无效的值";

// The range rules: each let is checked against the other two values as they are at that moment.
constexpr bool AcceptsMax(std::int32_t max) { return max > 0; }
constexpr bool AcceptsMin(std::int32_t min, std::int32_t max) { return 0 <= min && min < max; }
constexpr bool AcceptsValue(std::int32_t value, std::int32_t min, std::int32_t max) {
  return min <= value && value <= max;
}
// A range the two lets reach from any state, in one order or the other: the minimum first while it
// lies below the present maximum (AcceptsMin against it), else the maximum first.
constexpr bool IsRange(std::int32_t min, std::int32_t max) { return AcceptsMax(max) && AcceptsMin(min, max); }
// The least value of each in any state the lets reach.
inline constexpr std::int32_t kLeastMax = 1;
inline constexpr std::int32_t kLeastMin = 0;
inline constexpr std::int32_t kLeastValue = 0;

class Gaugelet : public host::UserControl {
 public:
  // _Gaugelet. Lets and gets never fail: errors of the steps after the check are passed over.
  std::int32_t Max() const { return max_; }
  void Max(std::int32_t v);
  std::int32_t Min() const { return min_; }
  void Min(std::int32_t v);
  std::int32_t Value() const { return value_; }
  void Value(std::int32_t v);

  // The text the bar shows, Value / Max as a whole percentage ("33%"); the label's caption is
  // set from it on every refresh. Error 11 while Max is 0 (from saved state), when the label
  // keeps the text it had.
  platform::BStr Text();

  const platform::ClassInfo& Class() const override;
  platform::Variant Invoke(std::int32_t dispid, platform::InvokeKind kind,
                           std::span<const platform::Variant> args) override;
  const host::ControlDesign& Design() const override;

  void UserControl_Initialize() override;
  void UserControl_Resize() override;
  void UserControl_ReadProperties(host::PropertyBag& bag) override;
  void UserControl_WriteProperties(host::PropertyBag& bag) override;

 private:
  void LetChecked(std::int32_t& field, std::int32_t v, bool accepted, std::string_view name);
  double Share() const;  // of the bar's width that the fill covers
  void RefreshBar();
  void LayoutBar();

  host::Label& Label1();
  platform::Dispatch& pngFront();
  platform::Dispatch& pngBack();

  std::int32_t max_ = 0;
  std::int32_t min_ = 0;
  std::int32_t value_ = 0;
};

const host::ControlDesign& GaugeletDesign();

}  // namespace gauge
