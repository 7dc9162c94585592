// Design-time data of Fieldlet: the constituents the host creates before Initialize.
#include <memory>

#include "field/art/art.h"
#include "field/fieldlet.h"
#include "host/font.h"
#include "platform/date.h"

namespace field {

namespace {
using host::ConstituentKind;
using host::FontDesc;
using platform::Variant;

// Lengths in twips, colours as colour values.
constexpr float kSurfaceWidth = 3585, kSurfaceHeight = 780;
// The literal does not fit an int32, so the cast turns it into a negative value with the same
// bits, as the host's colour property expects a signed long.
constexpr std::int32_t kControlBackColor = static_cast<std::int32_t>(0x80000005);  // window background
// The text box sits at the control's corner; UserControl_Initialize later shrinks the whole
// control from 3585 x 780 to the text box's 1890 x 285.
constexpr float kTextLeft = 0, kTextTop = 0, kTextWidth = 1890, kTextHeight = 285;
// Top 30 is the same offset fieldlet.cpp's kLabelTop applies again in UserControl_Initialize.
constexpr float kLabelLeft = 0, kLabelTop = 30, kLabelWidth = 2085, kLabelHeight = 240;
constexpr std::int32_t kLabelBackColor = 0x00FFFFFF;  // white
constexpr std::int16_t kBackStyleOpaque = 1;
// The underline lies 15 twips above the text box's 285-twip bottom, the rise UserControl_Resize
// keeps; Initialize later moves X1 from -30 to 0.
constexpr float kLineX1 = -30, kLineY1 = 270, kLineX2 = 1860, kLineY2 = 270;
constexpr float kPickerLeft = 60, kPickerTop = 120, kPickerWidth = 1935, kPickerHeight = 285;
// The starting picker value, which must fall between the MinDate and MaxDate built from kFirstYear
// and kLastYear.
constexpr int kPickerYear = 2012, kPickerMonth = 9, kPickerDay = 6;
constexpr int kFirstYear = 1601, kLastYear = 9999;
// Tab order: text box first, then label, then picker.
constexpr std::int16_t kTabText = 0, kTabLabel = 1, kTabPicker = 2;

const FontDesc kFont = {u"宋体", 9.0f, 400, 134};

// Each call makes a new StdFont, so the label, text box and picker never share one font object and
// a size change on one leaves the others alone.
Variant Font() { return Variant::Object(std::make_shared<host::StdFont>(kFont)); }
Variant Day(int year, int month, int day) { return Variant::Date(platform::DateSerial(year, month, day)); }

// Constituents are pushed in stacking order, so changing the push order changes which one is drawn
// on top.
host::ControlDesign MakeDesign() {
  // The icon bytes are copied into the Picture, so the design does not point into the span.
  auto icon = art::Icon();
  host::ControlDesign d{
      kSurfaceWidth, kSurfaceHeight, kControlBackColor, host::Picture({icon.begin(), icon.end()}), {}, {}};
  // From the bottom of the stacking order up: label, underline, text box, date picker.
  d.constituents.push_back({std::string(kLabelName),
                            ConstituentKind::Label,
                            "",
                            {{"Left", Variant::Single(kLabelLeft)},
                             {"Top", Variant::Single(kLabelTop)},
                             {"Width", Variant::Single(kLabelWidth)},
                             {"Height", Variant::Single(kLabelHeight)},
                             {"Caption", Variant::String(u"")},
                             {"BackColor", Variant::Long(kLabelBackColor)},
                             {"BackStyle", Variant::Integer(kBackStyleOpaque)},
                             {"Font", Font()},
                             {"Visible", Variant::Boolean(true)},
                             {"TabIndex", Variant::Integer(kTabLabel)}},
                            {}});
  // A line takes only its endpoints; it has no tab index or visibility entry.
  d.constituents.push_back({std::string(kUnderlineName),
                            ConstituentKind::Line,
                            "",
                            {{"X1", Variant::Single(kLineX1)},
                             {"Y1", Variant::Single(kLineY1)},
                             {"X2", Variant::Single(kLineX2)},
                             {"Y2", Variant::Single(kLineY2)}},
                            {}});
  // Hidden at first: Lb_Click shows it for data type 0 and Txt_LostFocus hides it again.
  d.constituents.push_back({std::string(kTextBoxName),
                            ConstituentKind::TextBox,
                            "",
                            {{"Left", Variant::Single(kTextLeft)},
                             {"Top", Variant::Single(kTextTop)},
                             {"Width", Variant::Single(kTextWidth)},
                             {"Height", Variant::Single(kTextHeight)},
                             {"Text", Variant::String(u"")},
                             {"Font", Font()},
                             {"Visible", Variant::Boolean(false)},
                             {"TabIndex", Variant::Integer(kTabText)}},
                            {}});
  // The range comes before the value, which must lie within it.
  d.constituents.push_back({std::string(kDatePickerName),
                            ConstituentKind::Object,
                            "MSComCtl2.DTPicker",
                            {{"Left", Variant::Single(kPickerLeft)},
                             {"Top", Variant::Single(kPickerTop)},
                             {"Width", Variant::Single(kPickerWidth)},
                             {"Height", Variant::Single(kPickerHeight)},
                             {"Visible", Variant::Boolean(false)},
                             {"TabIndex", Variant::Integer(kTabPicker)},
                             {"Font", Font()},
                             {"MinDate", Day(kFirstYear, 1, 1)},
                             {"MaxDate", Day(kLastYear, 12, 31)},
                             {"Value", Day(kPickerYear, kPickerMonth, kPickerDay)}},
                            {}});
  return d;
}
}  // namespace

const host::ControlDesign& FieldletDesign() {
  // A function-local static, built on the first call; every Fieldlet then shares this one design.
  static const host::ControlDesign design = MakeDesign();
  return design;
}

// The design does not depend on the instance, so each control returns the same shared object.
const host::ControlDesign& Fieldlet::Design() const { return FieldletDesign(); }

}  // namespace field
