#include "host/memory/constituents.h"

#include "host/memory/control_instance.h"
#include "host/memory/focus.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::memory {

using platform::Variant;

namespace {
// What a real toolkit answers when a hidden control is asked to take the focus.
constexpr char kHiddenFocus[] = "Invalid procedure call or argument: a hidden control cannot take the focus";

std::string Args(std::initializer_list<std::optional<float>> values) {
  std::string out;
  for (const auto& v : values) {
    if (!v) break;
    out += (out.empty() ? "" : ", ") + Describe(*v);
  }
  return out;
}

float Twips(const Variant& v) { return static_cast<float>(platform::ToDouble(v)); }

FontDesc FontOf(const Variant& v) {
  auto font = std::dynamic_pointer_cast<StdFont>(v.AsObject());
  if (!font) platform::Raise(platform::kTypeMismatch, "A font setting needs a font object");
  return font->desc();
}
}  // namespace

// ---- MemoryConstituent ----

MemoryConstituent::MemoryConstituent(ControlInstance& owner, const ConstituentDesign& design)
    : owner_(owner), name_(design.name), kind_(design.kind) {}

void MemoryConstituent::ApplyDesign(const ConstituentDesign& design) {
  for (const auto& s : design.settings)
    if (!ApplySetting(s))
      platform::Raise(platform::kNotSupported,
                      "Design-time setting " + s.name + " is unknown to " + name_);
}

bool MemoryConstituent::ApplySetting(const Setting& s) {
  if (s.name == "Left") left = Twips(s.value);
  else if (s.name == "Top") top = Twips(s.value);
  else if (s.name == "Width") width = Twips(s.value);
  else if (s.name == "Height") height = Twips(s.value);
  else if (s.name == "Visible") visible = platform::ToBoolean(s.value) != 0;
  else if (s.name == "TabIndex") tabIndex = static_cast<std::int16_t>(platform::ToLong(s.value));
  else return false;
  return true;
}

void MemoryConstituent::BeforeGet(std::string_view member, const std::string& shown) {
  std::string full = name_ + "." + std::string(member);
  owner_.host().Check(full, Access::Get);
  owner_.host().log.Add(Action::Get, full + " -> " + shown);
}

void MemoryConstituent::BeforeSet(std::string_view member, const std::string& shown) {
  std::string full = name_ + "." + std::string(member);
  owner_.host().Check(full, Access::Set);
  owner_.host().log.Add(Action::Set, full + " = " + shown);
}

void MemoryConstituent::BeforeCall(std::string_view member, const std::string& arguments) {
  std::string full = name_ + "." + std::string(member);
  owner_.host().Check(full, Access::Call);
  owner_.host().log.Add(Action::Call, arguments.empty() ? full : full + " " + arguments);
}

// ---- MemoryLabel ----

MemoryLabel::MemoryLabel(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryConstituent(owner, design) {
  ApplyDesign(design);
}

bool MemoryLabel::ApplySetting(const Setting& s) {
  if (s.name == "Caption") caption = platform::ToString(s.value);
  else if (s.name == "ForeColor") foreColor = platform::ToLong(s.value);
  else if (s.name == "BackColor") backColor = platform::ToLong(s.value);
  else if (s.name == "BackStyle") backStyle = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Alignment") alignment = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Font") font = FontOf(s.value);
  else return MemoryConstituent::ApplySetting(s);
  return true;
}

BStr MemoryLabel::Caption() {
  BeforeGet("Caption", Quote(caption));
  return caption;
}
void MemoryLabel::Caption(const BStr& value) {
  BeforeSet("Caption", Quote(value));
  caption = value;
}
float MemoryLabel::Height() {
  BeforeGet("Height", Describe(height));
  return height;
}
void MemoryLabel::Height(float value) {
  BeforeSet("Height", Describe(value));
  height = value;
}
void MemoryLabel::Width(float value) {
  BeforeSet("Width", Describe(value));
  width = value;
}
void MemoryLabel::FontSize(float value) {
  BeforeSet("FontSize", Describe(value));
  font.size = value;
}
void MemoryLabel::BackColor(std::int32_t value) {
  BeforeSet("BackColor", std::to_string(value));
  backColor = value;
}
void MemoryLabel::Move(float l, std::optional<float> t, std::optional<float> w, std::optional<float> h) {
  BeforeCall("Move", Args({l, t, w, h}));
  left = l;
  if (t) top = *t;
  if (t && w) width = *w;
  if (t && w && h) height = *h;
}

// ---- MemoryTextBox ----

MemoryTextBox::MemoryTextBox(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryConstituent(owner, design) {
  ApplyDesign(design);
}

bool MemoryTextBox::ApplySetting(const Setting& s) {
  if (s.name == "Text") text = platform::ToString(s.value);
  else if (s.name == "Locked") locked = platform::ToBoolean(s.value);
  else if (s.name == "BackColor") backColor = platform::ToLong(s.value);
  else if (s.name == "Font") font = FontOf(s.value);
  else return MemoryConstituent::ApplySetting(s);
  return true;
}

BStr MemoryTextBox::Text() {
  BeforeGet("Text", Quote(text));
  return text;
}
void MemoryTextBox::Text(const BStr& value) {
  BeforeSet("Text", Quote(value));
  if (value == text) return;
  text = value;
  owner_.Fire(name(), "Change");
}
std::int16_t MemoryTextBox::Locked() {
  BeforeGet("Locked", Describe(Variant::Boolean(locked != 0)));
  return locked;
}
void MemoryTextBox::Locked(std::int16_t value) {
  BeforeSet("Locked", Describe(Variant::Boolean(value != 0)));
  locked = value;
}
std::int32_t MemoryTextBox::BackColor() {
  BeforeGet("BackColor", std::to_string(backColor));
  return backColor;
}
void MemoryTextBox::BackColor(std::int32_t value) {
  BeforeSet("BackColor", std::to_string(value));
  backColor = value;
}
float MemoryTextBox::FontSize() {
  BeforeGet("FontSize", Describe(font.size));
  return font.size;
}
void MemoryTextBox::FontSize(float value) {
  BeforeSet("FontSize", Describe(value));
  font.size = value;
}
float MemoryTextBox::Width() {
  BeforeGet("Width", Describe(width));
  return width;
}
void MemoryTextBox::Width(float value) {
  BeforeSet("Width", Describe(value));
  width = value;
}
float MemoryTextBox::Height() {
  BeforeGet("Height", Describe(height));
  return height;
}
void MemoryTextBox::Height(float value) {
  BeforeSet("Height", Describe(value));
  height = value;
}
void MemoryTextBox::Visible(std::int16_t value) {
  BeforeSet("Visible", Describe(Variant::Boolean(value != 0)));
  visible = value != 0;
}
void MemoryTextBox::SetFocus() {
  BeforeCall("SetFocus", "");
  if (!visible) platform::Raise(platform::kInvalidCall, kHiddenFocus);
  MoveFocus(owner_, name());
}
void MemoryTextBox::Move(float l, std::optional<float> t) {
  BeforeCall("Move", Args({l, t}));
  left = l;
  if (t) top = *t;
}

// ---- MemoryLine ----

MemoryLine::MemoryLine(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryConstituent(owner, design) {
  ApplyDesign(design);
}

bool MemoryLine::ApplySetting(const Setting& s) {
  if (s.name == "X1") x1 = Twips(s.value);
  else if (s.name == "Y1") y1 = Twips(s.value);
  else if (s.name == "X2") x2 = Twips(s.value);
  else if (s.name == "Y2") y2 = Twips(s.value);
  else return MemoryConstituent::ApplySetting(s);
  return true;
}

void MemoryLine::X1(float value) { BeforeSet("X1", Describe(value)); x1 = value; }
void MemoryLine::Y1(float value) { BeforeSet("Y1", Describe(value)); y1 = value; }
void MemoryLine::X2(float value) { BeforeSet("X2", Describe(value)); x2 = value; }
void MemoryLine::Y2(float value) { BeforeSet("Y2", Describe(value)); y2 = value; }

// ---- MemoryObject ----

MemoryObject::MemoryObject(ControlInstance& owner, const ConstituentDesign& design)
    : MemoryConstituent(owner, design), progId(design.progId), propertyBag(design.propertyBag) {
}

void MemoryObject::ApplyDesignSettings(const ConstituentDesign& design) {
  // Settings that the wrapper does not know belong to the object itself.
  for (const auto& s : design.settings)
    if (!ApplySetting(s)) LetOwn(s.name, s.value);
}

const Variant* MemoryObject::BagEntry(std::string_view key) const {
  for (const auto& s : propertyBag)
    if (s.name == key) return &s.value;
  return nullptr;
}

Variant MemoryObject::Get(std::string_view member) {
  using platform::SameName;
  auto wrapper = [&](float v) {
    BeforeGet(member, Describe(v));
    return Variant::Single(v);
  };
  if (SameName(member, "Left")) return wrapper(left);
  if (SameName(member, "Top")) return wrapper(top);
  if (SameName(member, "Width")) return wrapper(width);
  if (SameName(member, "Height")) return wrapper(height);
  if (SameName(member, "Visible")) {
    BeforeGet(member, Describe(Variant::Boolean(visible)));
    return Variant::Boolean(visible);
  }
  return GetOwn(member);
}

void MemoryObject::Let(std::string_view member, const Variant& value) {
  using platform::SameName;
  if (SameName(member, "Visible")) {
    BeforeSet(member, Describe(value));
    visible = platform::ToBoolean(value, owner_.Locale()) != 0;
  } else if (SameName(member, "Width")) {
    BeforeSet(member, Describe(value));
    width = static_cast<float>(platform::ToDouble(value, owner_.Locale()));
  } else {
    LetOwn(member, value);
  }
}

Variant MemoryObject::Call(std::string_view member, std::span<const Variant> args) {
  using platform::SameName;
  if (SameName(member, "Move")) {
    std::string shown;
    for (const auto& a : args) shown += (shown.empty() ? "" : ", ") + Describe(a);
    if (args.empty() || args.size() > 4)
      platform::Raise(platform::kInvalidCall, "Move takes Left and up to three more arguments");
    BeforeCall(member, shown);
    float* fields[] = {&left, &top, &width, &height};
    float moved[4] = {left, top, width, height};
    for (std::size_t i = 0; i < args.size(); ++i)
      if (!args[i].IsMissing()) moved[i] = static_cast<float>(platform::ToDouble(args[i], owner_.Locale()));
    for (std::size_t i = 0; i < 4; ++i) *fields[i] = moved[i];
    lastMoveArgs.assign(args.begin(), args.end());
    return {};
  }
  if (SameName(member, "SetFocus")) {
    if (!args.empty()) platform::Raise(platform::kInvalidCall, "SetFocus takes no arguments");
    BeforeCall(member, "");
    SetFocus();
    return {};
  }
  return CallOwn(member, args);
}

void MemoryObject::SetFocus() {
  if (!visible) platform::Raise(platform::kInvalidCall, kHiddenFocus);
  MoveFocus(owner_, name());
}

Variant MemoryObject::GetOwn(std::string_view member) { platform::RaiseNoSuchMember(progId, member); }
void MemoryObject::LetOwn(std::string_view member, const Variant&) {
  platform::RaiseNoSuchMember(progId, member);
}
Variant MemoryObject::CallOwn(std::string_view member, std::span<const Variant>) {
  platform::RaiseNoSuchMember(progId, member);
}

}  // namespace host::memory
