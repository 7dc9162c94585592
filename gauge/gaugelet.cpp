#include "gauge/gaugelet.h"

#include "platform/arith.h"
#include "platform/error.h"

namespace gauge {

using platform::PassOver;
using platform::Variant;

host::Label& Gaugelet::Label1() { return Site().LabelNamed(kTextLabelName); }
platform::Dispatch& Gaugelet::pngFront() { return Site().ObjectNamed(kFillPictureName); }
platform::Dispatch& Gaugelet::pngBack() { return Site().ObjectNamed(kBackPictureName); }

void Gaugelet::Max(std::int32_t v) { LetChecked(max_, v, AcceptsMax(v), kKeyMax); }
void Gaugelet::Min(std::int32_t v) { LetChecked(min_, v, AcceptsMin(v, max_), kKeyMin); }
void Gaugelet::Value(std::int32_t v) { LetChecked(value_, v, AcceptsValue(v, min_, max_), kKeyValue); }

double Gaugelet::Share() const { return platform::Divide(value_, max_); }

platform::BStr Gaugelet::Text() { return Format(Variant::Double(Share()), u"0%", 1, 1); }

// A refused value is reported by the message box only: the let still succeeds.
void Gaugelet::LetChecked(std::int32_t& field, std::int32_t v, bool accepted, std::string_view name) {
  if (!accepted) {
    PassOver([&] { MsgBox(kInvalidValue, host::kMsgBoxOkOnly); });
    return;
  }
  PassOver([&] { field = v; });
  PassOver([&] { PropertyChanged(name); });
  PassOver([&] { RefreshBar(); });
  PassOver([&] { DoEvents(); });
}

void Gaugelet::RefreshBar() {
  const double r = Share();
  Label1().Caption(Text());
  if (value_ == 0) {
    pngFront().Let("Visible", Variant::Boolean(false));  // its width stays as it was
    return;
  }
  pngFront().Let("Visible", Variant::Boolean(true));
  float w = Width();
  pngFront().Let("Width", Variant::Single(platform::ToSingleChecked(r * w)));
}

void Gaugelet::LayoutBar() {
  const Variant moveArgsBack[] = {Variant::Single(0), Variant::Integer(0), Variant::Single(Width()),
                                  Variant::Single(Height())};
  pngBack().Call("Move", moveArgsBack);
  const Variant moveArgsFront[] = {Variant::Single(0), Variant::Integer(0), Variant::Single(Width()),
                                   Variant::Single(Height())};
  pngFront().Call("Move", moveArgsFront);
  float h = Height();
  float l = Label1().Height();
  float w = Width();
  float t = platform::ToSingleChecked((static_cast<double>(h) - l) / 2);
  Label1().Move(0, t, w);
}

void Gaugelet::UserControl_Initialize() {
  max_ = 100;
  min_ = 0;
  value_ = 0;
  LayoutBar();
}

// After the layout the fill is as wide as the bar; the refresh brings it back to Value / Max. A
// refresh that fails (a Max of 0 from saved state) leaves the display as it was and is no error
// of the resize.
void Gaugelet::UserControl_Resize() {
  LayoutBar();
  PassOver([&] { RefreshBar(); });
}

void Gaugelet::UserControl_ReadProperties(host::PropertyBag& bag) {
  PassOver([&] { max_ = CLng(bag.ReadProperty(kKeyMax, Variant::Integer(100))); });
  PassOver([&] { min_ = CLng(bag.ReadProperty(kKeyMin, Variant::Integer(0))); });
  PassOver([&] { value_ = CLng(bag.ReadProperty(kKeyValue, Variant::Long(min_))); });
  PassOver([&] { RefreshBar(); });
}

void Gaugelet::UserControl_WriteProperties(host::PropertyBag& bag) {
  PassOver([&] { bag.WriteProperty(kKeyMax, Variant::Long(max_), Variant::Integer(100)); });
  PassOver([&] { bag.WriteProperty(kKeyMin, Variant::Long(min_), Variant::Integer(0)); });
  PassOver([&] { bag.WriteProperty(kKeyValue, Variant::Long(value_), Variant::Long(min_)); });
}

}  // namespace gauge
