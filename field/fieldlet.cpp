#include "field/fieldlet.h"

#include "platform/arith.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace field {

using platform::PassOver;
using platform::Variant;

namespace {
// The defaults given when writing and reading saved keys.
constexpr std::int16_t kDefaultFontSize = 9;
constexpr std::int32_t kDefaultBackColor = 0x00FFFFFF;  // white
constexpr std::int16_t kDefaultDataType = 0;

// The label sits this far below the text box; the underline this far above the bottom edge.
constexpr float kLabelTop = 30;
constexpr float kUnderlineRise = 15;

constexpr std::u16string_view kDatePattern = u"yyyy-MM-dd";
constexpr int kFirstDayOfWeek = 1;   // Sunday
constexpr int kFirstWeekOfYear = 1;  // the week of 1 January

constexpr std::int32_t kObjectNotSet = 91;

// A constituent event and the handler it goes to, with the number of by-reference arguments.
struct Handler {
  std::string_view constituent;
  std::string_view event;
  std::size_t arguments;
  void (*run)(Fieldlet&, host::ByRefArgs);
};

const Handler kHandlers[] = {
    {kLabelName, host::event::kClick, 0, [](Fieldlet& f, host::ByRefArgs) { f.Lb_Click(); }},
    {kTextBoxName, host::event::kLostFocus, 0, [](Fieldlet& f, host::ByRefArgs) { f.Txt_LostFocus(); }},
    {kDatePickerName, host::event::kLostFocus, 0, [](Fieldlet& f, host::ByRefArgs) { f.dtpDate_LostFocus(); }},
    {kDatePickerName, host::event::kCloseUp, 0, [](Fieldlet& f, host::ByRefArgs) { f.dtpDate_CloseUp(); }},
    {kTextBoxName, host::event::kChange, 0, [](Fieldlet& f, host::ByRefArgs) { f.Txt_Change(); }},
    {kTextBoxName, host::event::kDblClick, 0, [](Fieldlet& f, host::ByRefArgs) { f.Txt_DblClick(); }},
    {kTextBoxName, host::event::kKeyPress, 1, [](Fieldlet& f, host::ByRefArgs a) { f.Txt_KeyPress(*a[0]); }},
    {kTextBoxName, host::event::kKeyUp, 2, [](Fieldlet& f, host::ByRefArgs a) { f.Txt_KeyUp(*a[0], *a[1]); }},
};
}  // namespace

host::Label& Fieldlet::Lb() { return Site().LabelNamed(kLabelName); }
host::TextBox& Fieldlet::Txt() { return Site().TextBoxNamed(kTextBoxName); }
host::Line& Fieldlet::Line1() { return Site().LineNamed(kUnderlineName); }
platform::Dispatch& Fieldlet::dtpDate() { return Site().ObjectNamed(kDatePickerName); }

BStr Fieldlet::PickerDateText() { return CStr(dtpDate().Get("Value")); }

std::shared_ptr<platform::Dispatch> Fieldlet::PickerFont() {
  std::shared_ptr<platform::Dispatch> font = dtpDate().Get("Font").AsObject();
  if (!font) platform::Raise(kObjectNotSet, "Object variable not set: the picker has no font");
  return font;
}

// ---- Properties ----

BStr Fieldlet::Caption() { return Lb().Caption(); }

void Fieldlet::Caption(const BStr& value) {
  Lb().Caption(value);
  PropertyChanged(kKeyCaption);
}

BStr Fieldlet::Text() { return Txt().Text(); }

void Fieldlet::Text(const BStr& value) {
  Txt().Text(value);
  PropertyChanged(kChangedText);
}

std::int32_t Fieldlet::FontSize() { return CLng(Variant::Single(Txt().FontSize())); }

void Fieldlet::FontSize(std::int32_t value) {
  Txt().FontSize(static_cast<float>(value));
  Lb().FontSize(static_cast<float>(value));
  PickerFont()->Let("Size", Variant::Long(value));
  PropertyChanged(kKeyFontSize);
}

std::int16_t Fieldlet::Locked() { return Txt().Locked(); }

void Fieldlet::Locked(std::int16_t value) {
  Txt().Locked(value);
  PropertyChanged(kKeyLocked);
}

std::int32_t Fieldlet::BackColor() { return Txt().BackColor(); }

void Fieldlet::BackColor(std::int32_t value) {
  Txt().BackColor(value);
  Lb().BackColor(value);
  PropertyChanged(kKeyBackColor);
}

// Runs in full on every assignment, also of the value the control already has.
void Fieldlet::DataType(std::int32_t value) {
  dataType_ = value;
  if (value == 0) {
    Lb().Caption(u"");
    Txt().Text(u"");
  } else {
    Lb().Caption(PickerDateText());
  }
  PropertyChanged(kKeyDataType);
}

BStr Fieldlet::setDate() { return PickerDateText(); }

// The label keeps its caption until the next non-zero DataType or calendar close.
void Fieldlet::setDate(const BStr& value) {
  dtpDate().Let("Value", Variant::String(value));
  PropertyChanged(kKeyDate);
}

// ---- Interaction ----

bool Fieldlet::OnConstituentEvent(std::string_view constituent, std::string_view event, host::ByRefArgs args) {
  for (const Handler& h : kHandlers) {
    if (!platform::SameName(h.constituent, constituent) || !platform::SameName(h.event, event)) continue;
    if (args.size() != h.arguments)
      platform::Raise(platform::kInvalidCall,
                      "Wrong number of arguments for " + std::string(constituent) + "_" + std::string(event));
    for (Variant* a : args)
      if (a == nullptr) platform::Raise(platform::kInvalidCall, "Missing by-reference argument");
    h.run(*this, args);
    return true;
  }
  return false;
}

void Fieldlet::Lb_Click() {
  if (Txt().Locked() != 0) return;
  if (dataType_ != 0) {
    dtpDate().Let("Visible", Variant::Boolean(true));
    dtpDate().Call("SetFocus", {});
  }
  if (dataType_ == 0) {
    Txt().Visible(platform::kTrue);
    Txt().SetFocus();
  }
}

void Fieldlet::UserControl_GotFocus() { Lb_Click(); }

void Fieldlet::Txt_LostFocus() { Txt().Visible(platform::kFalse); }

void Fieldlet::dtpDate_LostFocus() { dtpDate().Let("Visible", Variant::Boolean(false)); }

void Fieldlet::dtpDate_CloseUp() { Lb().Caption(PickerDateText()); }

void Fieldlet::Txt_Change() { Fire(kEventTextChange); }

void Fieldlet::Txt_DblClick() { Fire(kEventDoubleClick); }

// The host's handler writes through to the text box's own variables: no copies are made.
void Fieldlet::Txt_KeyPress(Variant& KeyAscii) {
  Variant* const args[] = {&KeyAscii};
  Fire(kEventKeyPress, args);
}

void Fieldlet::Txt_KeyUp(Variant& KeyCode, Variant& Shift) {
  Variant* const args[] = {&KeyCode, &Shift};
  Fire(kEventKeyUp, args);
}

void Fieldlet::Fire(std::int32_t dispid, host::ByRefArgs args) {
  PassOver([&] { RaiseEvent(dispid, args); });
}

// ---- Layout ----

void Fieldlet::UserControl_Initialize() {
  Picture(LoadPicture(u""));
  Txt().Move(0, 0);
  Lb().Move(0, kLabelTop);
  const Variant pickerCorner[] = {Variant::Single(0), Variant::Integer(0)};
  dtpDate().Call("Move", pickerCorner);
  Width(Txt().Width());
  Height(Txt().Height());
  Lb().Width(Txt().Width());
  Lb().Height(Txt().Height());
  Line1().X1(0);
  Line1().X2(Txt().Width());
  Line1().Y1(Txt().Height());
  Line1().Y2(Txt().Height());
}

void Fieldlet::UserControl_Resize() {
  Txt().Height(Height());
  Txt().Width(Width());
  Lb().Width(Txt().Width());
  Lb().Height(Txt().Height());
  Line1().X2(Txt().Width());
  Line1().Y1(platform::ToSingleChecked(static_cast<double>(Height()) - kUnderlineRise));
  Line1().Y2(platform::ToSingleChecked(static_cast<double>(Height()) - kUnderlineRise));
}

// ---- Persistence ----

void Fieldlet::UserControl_WriteProperties(host::PropertyBag& bag) {
  PassOver([&] { bag.WriteProperty(kKeyCaption, Variant::String(Lb().Caption()), Variant::String(u"")); });
  PassOver([&] { bag.WriteProperty(kKeyText, Variant::String(Txt().Text()), Variant::String(u"")); });
  PassOver(
      [&] { bag.WriteProperty(kKeyFontSize, Variant::Single(Txt().FontSize()), Variant::Integer(kDefaultFontSize)); });
  PassOver([&] { bag.WriteProperty(kKeyLocked, Variant::Boolean(Txt().Locked() != 0), Variant::Boolean(false)); });
  PassOver(
      [&] { bag.WriteProperty(kKeyBackColor, Variant::Long(Txt().BackColor()), Variant::Long(kDefaultBackColor)); });
  PassOver([&] { bag.WriteProperty(kKeyDataType, Variant::Long(dataType_), Variant::Integer(kDefaultDataType)); });
  // No default that a date can equal: with today's date as the default, a date chosen on the day
  // of saving would not be stored, and a later load would show the day of loading instead.
  PassOver([&] { bag.WriteProperty(kKeyDate, dtpDate().Get("Value"), Variant()); });
}

// Goes straight to the constituents: no property let runs and no change name is sent. The saved
// date is read with the others and restored last; a bag without it gives today's date.
void Fieldlet::UserControl_ReadProperties(host::PropertyBag& bag) {
  const BStr caption = CStr(bag.ReadProperty(kKeyCaption, Variant::String(u"")));
  const BStr text = CStr(bag.ReadProperty(kKeyText, Variant::String(u"")));
  const BStr fontSize = CStr(bag.ReadProperty(kKeyFontSize, Variant::Integer(kDefaultFontSize)));
  const std::int16_t locked = CBool(bag.ReadProperty(kKeyLocked, Variant::Boolean(false)));
  const std::int32_t backColor = CLng(bag.ReadProperty(kKeyBackColor, Variant::Long(kDefaultBackColor)));
  dataType_ = CLng(bag.ReadProperty(kKeyDataType, Variant::Integer(kDefaultDataType)));
  const double date = platform::ToDate(bag.ReadProperty(kKeyDate, Variant::Date(Date())), Site().Locale());
  Lb().Caption(caption);
  Lb().FontSize(CSng(fontSize));
  Lb().BackColor(backColor);
  Txt().Text(text);
  Txt().FontSize(CSng(fontSize));
  Txt().Locked(locked);
  Txt().BackColor(backColor);
  PickerFont()->Let("Size", Variant::String(fontSize));
  dtpDate().Let("Value", Variant::String(Format(Variant::Date(date), kDatePattern, kFirstDayOfWeek, kFirstWeekOfYear)));
}

}  // namespace field
