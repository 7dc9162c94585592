#include "host/memory/control_instance.h"

namespace host::memory {

using platform::Variant;

namespace {
constexpr std::string_view kSite = "UserControl";
}  // namespace

ControlInstance::ControlInstance(MemoryHost& host, std::shared_ptr<UserControl> control)
    : SiteBase(host, std::move(control)), host_(host) {
  const ControlDesign& design = control_->Design();
  width = design.width;
  height = design.height;
  picture = design.picture;
  CreateConstituents(MemoryClasses());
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

void ControlInstance::Using(std::string_view subject, Access access, std::string_view member,
                            std::span<const Variant> values) {
  host_.Check(std::string(subject) + "." + std::string(member), access);
  host_.log.Add(LogEntry::Use(subject, access, member, values));
}

float ControlInstance::Width() {
  Using(kSite, Access::Get, "Width", std::array{Variant::Single(width)});
  return width;
}

void ControlInstance::Width(float value) {
  Using(kSite, Access::Set, "Width", std::array{Variant::Single(value)});
  width = value;
}

float ControlInstance::Height() {
  Using(kSite, Access::Get, "Height", std::array{Variant::Single(height)});
  return height;
}

void ControlInstance::Height(float value) {
  Using(kSite, Access::Set, "Height", std::array{Variant::Single(value)});
  height = value;
}

void ControlInstance::Picture(const host::Picture& value) {
  host_.Check("UserControl.Picture", Access::Set);
  host_.log.Add({.action = Action::Set,
                 .text = value.empty() ? "UserControl.Picture = Nothing" : "UserControl.Picture = <picture>",
                 .subject = std::string(kSite),
                 .member = "Picture"});
  picture = value;
}

void ControlInstance::PropertyChanged(std::string_view name) {
  host_.Check("UserControl.PropertyChanged", Access::Call);
  host_.log.Add({.action = Action::PropertyChanged,
                 .text = "PropertyChanged \"" + std::string(name) + "\"",
                 .subject = std::string(kSite),
                 .member = std::string(name)});
}

void ControlInstance::RaiseEvent(std::int32_t dispid, ByRefArgs args) {
  LogEntry entry{.action = Action::RaiseEvent, .member = EventName(dispid)};
  entry.text = "RaiseEvent " + entry.member + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    entry.text += (i ? ", " : "") + Describe(*args[i]);
    entry.values.push_back(*args[i]);
  }
  entry.text += ")";
  host_.log.Add(std::move(entry));
  if (host_.onEvent) host_.onEvent(dispid, args);
}

std::int32_t ControlInstance::MsgBox(const platform::BStr& prompt, std::int32_t buttons) {
  host_.Check("UserControl.MsgBox", Access::Call);
  host_.log.Add({.action = Action::MsgBox,
                 .text = "MsgBox " + Quote(prompt) + ", " + std::to_string(buttons),
                 .subject = std::string(kSite),
                 .member = "MsgBox",
                 .prompt = prompt,
                 .buttons = buttons});
  return host_.msgBoxAnswer;
}

void ControlInstance::DoEvents() {
  host_.Check("UserControl.DoEvents", Access::Call);
  host_.DoEvents();
}

}  // namespace host::memory
