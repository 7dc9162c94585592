#include "host/memory/control_instance.h"

#include <fstream>
#include <iterator>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/text.h"

namespace host::memory {

using platform::Variant;

ControlInstance::ControlInstance(MemoryHost& host, std::shared_ptr<UserControl> control)
    : host_(host), control_(std::move(control)) {
  const ControlDesign& design = control_->Design();
  width = design.width;
  height = design.height;
  picture = design.picture;
  for (const auto& c : design.constituents) constituents_.push_back(CreateConstituent(*this, c));
  control_->SetSite(this);
}

ControlInstance::~ControlInstance() {
  // The control may outlive its place on the host; it must not keep a site that is gone.
  control_->SetSite(nullptr);
}

void ControlInstance::Initialize() {
  host_.log.Add(Action::Host, "Initialize");
  control_->UserControl_Initialize();
}

void ControlInstance::ReadProperties(PropertyBag& bag) {
  host_.log.Add(Action::Host, "ReadProperties");
  control_->UserControl_ReadProperties(bag);
}

void ControlInstance::WriteProperties(PropertyBag& bag) {
  host_.log.Add(Action::Host, "WriteProperties");
  control_->UserControl_WriteProperties(bag);
}

void ControlInstance::Resize(float w, float h) {
  host_.log.Add(Action::Host, "Resize " + Describe(w) + " x " + Describe(h));
  width = w;
  height = h;
  control_->UserControl_Resize();
}

bool ControlInstance::Fire(std::string_view constituent, std::string_view event, ByRefArgs args) {
  return control_->OnConstituentEvent(constituent, event, args);
}

template <class T>
T& ControlInstance::Named(std::string_view name) {
  for (auto& c : constituents_) {
    if (c->name() != name) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) return *typed;
    platform::Raise(platform::kTypeMismatch,
                    "Constituent " + std::string(name) + " is of another kind");
  }
  platform::Raise(platform::kInvalidCall, "No constituent named " + std::string(name));
}

MemoryConstituent& ControlInstance::constituent(std::string_view name) { return Named<MemoryConstituent>(name); }
MemoryLabel& ControlInstance::label(std::string_view name) { return Named<MemoryLabel>(name); }
MemoryTextBox& ControlInstance::textBox(std::string_view name) { return Named<MemoryTextBox>(name); }
MemoryLine& ControlInstance::line(std::string_view name) { return Named<MemoryLine>(name); }
MemoryObject& ControlInstance::object(std::string_view name) { return Named<MemoryObject>(name); }

host::Label& ControlInstance::LabelNamed(std::string_view name) { return label(name); }
host::TextBox& ControlInstance::TextBoxNamed(std::string_view name) { return textBox(name); }
host::Line& ControlInstance::LineNamed(std::string_view name) { return line(name); }
platform::Dispatch& ControlInstance::ObjectNamed(std::string_view name) { return object(name); }

float ControlInstance::Width() {
  host_.Check("UserControl.Width", Access::Get);
  host_.log.Add(Action::Get, "UserControl.Width -> " + Describe(width));
  return width;
}

void ControlInstance::Width(float value) {
  host_.Check("UserControl.Width", Access::Set);
  host_.log.Add(Action::Set, "UserControl.Width = " + Describe(value));
  width = value;
}

float ControlInstance::Height() {
  host_.Check("UserControl.Height", Access::Get);
  host_.log.Add(Action::Get, "UserControl.Height -> " + Describe(height));
  return height;
}

void ControlInstance::Height(float value) {
  host_.Check("UserControl.Height", Access::Set);
  host_.log.Add(Action::Set, "UserControl.Height = " + Describe(value));
  height = value;
}

void ControlInstance::Picture(const host::Picture& value) {
  host_.Check("UserControl.Picture", Access::Set);
  host_.log.Add(Action::Set, value.empty() ? "UserControl.Picture = Nothing"
                                           : "UserControl.Picture = <picture>");
  picture = value;
}

void ControlInstance::PropertyChanged(std::string_view name) {
  host_.Check("UserControl.PropertyChanged", Access::Call);
  host_.log.Add(Action::PropertyChanged, "PropertyChanged \"" + std::string(name) + "\"");
}

void ControlInstance::RaiseEvent(std::int32_t dispid, ByRefArgs args) {
  std::string name = std::to_string(dispid);
  if (const auto* events = control_->Class().eventInterface)
    if (const auto* m = platform::FindMember(*events, dispid)) name = std::string(m->name);
  std::string shown = "RaiseEvent " + name + "(";
  for (std::size_t i = 0; i < args.size(); ++i) shown += (i ? ", " : "") + Describe(*args[i]);
  host_.log.Add(Action::RaiseEvent, shown + ")");
  if (host_.onEvent) host_.onEvent(dispid, args);
}

std::int32_t ControlInstance::MsgBox(const platform::BStr& prompt, std::int32_t buttons) {
  host_.Check("UserControl.MsgBox", Access::Call);
  host_.log.Add(Action::MsgBox, "MsgBox " + Quote(prompt) + ", " + std::to_string(buttons));
  return host_.msgBoxAnswer;
}

void ControlInstance::DoEvents() {
  host_.Check("UserControl.DoEvents", Access::Call);
  host_.DoEvents();
}

platform::BStr ControlInstance::Format(const Variant& value, std::u16string_view pattern,
                                       int firstDayOfWeek, int firstWeekOfYear) {
  return platform::Format(value, pattern, firstDayOfWeek, firstWeekOfYear, host_.locale);
}

double ControlInstance::Date() { return host_.clock(); }

host::Picture ControlInstance::LoadPicture(const platform::BStr& fileName) {
  if (fileName.empty()) return {};
  std::ifstream in(platform::ToUtf8(fileName), std::ios::binary);
  if (!in) platform::Raise(53, "File not found: " + platform::ToUtf8(fileName));
  return host::Picture(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

const platform::Locale& ControlInstance::Locale() { return host_.locale; }

}  // namespace host::memory
