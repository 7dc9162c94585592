/*
 * Implements the site every host shares. The constructor copies the extent and picture from the
 * control's design, and Site makes the constituents before handing the control its site. Each
 * container event is recorded through the host's hook before the control's handler runs. Width and
 * Height pass through Using before they read or store a value, and their setters then call
 * ShowExtent. Formats, today's date and the locale come from the shared HostServices.
 */
#include "host/site.h"

#include <array>
#include <fstream>
#include <iterator>

#include "host/object_constituent.h"
#include "platform/classinfo.h"
#include "platform/format.h"
#include "platform/text.h"

namespace host {

namespace {
// Raised only by LoadPicture, when the file cannot be opened.
constexpr std::int32_t kFileNotFound = 53;
}  // namespace

namespace {
constexpr std::string_view kSite = "UserControl";
}  // namespace

std::string_view NameOf(ContainerEvent event) {
  switch (event) {
    case ContainerEvent::Initialize: return "Initialize";
    case ContainerEvent::ReadProperties: return "ReadProperties";
    case ContainerEvent::WriteProperties: return "WriteProperties";
    case ContainerEvent::Resize: return "Resize";
  }
  // Reached only for a value outside the four enumerators, which gets an empty name.
  return {};
}

// The site keeps its own extent and picture, so Resize and the setters change these copies and
// leave the design as it was.
SiteBase::SiteBase(HostServices& services, std::shared_ptr<UserControl> control)
    : services_(services), control_(std::move(control)) {
  const ControlDesign& design = control_->Design();
  extentWidth = design.width;
  extentHeight = design.height;
  picture = design.picture;
}

// The control may outlive its place on the host; it must not keep a site that is gone.
SiteBase::~SiteBase() { Unsite(); }

void SiteBase::Site(const ConstituentClasses& classes) {
  // Constituents must exist before the control gets its site, so that its handlers can find them
  // by name.
  CreateConstituents(classes);
  control_->SetSite(this);
}

void SiteBase::Unsite() { control_->SetSite(nullptr); }

void SiteBase::Initialize() {
  Record(ContainerEvent::Initialize);
  control_->UserControl_Initialize();
  // Set only after the handler returns; if UserControl_Initialize throws, the site stays
  // uninitialized.
  initialized_ = true;
}

void SiteBase::ReadProperties(PropertyBag& bag) {
  Record(ContainerEvent::ReadProperties);
  control_->UserControl_ReadProperties(bag);
}

void SiteBase::WriteProperties(PropertyBag& bag) {
  Record(ContainerEvent::WriteProperties);
  control_->UserControl_WriteProperties(bag);
}

void SiteBase::Resize(float width, float height) {
  // The extent is stored before the handler runs, so a handler that reads Width after Resize(1800,
  // 300) gets 1800.
  extentWidth = width;
  extentHeight = height;
  Record(ContainerEvent::Resize);
  ShowExtent();
  control_->UserControl_Resize();
}

float SiteBase::Width() {
  Using(kSite, Access::Get, "Width", std::array{platform::Variant::Single(extentWidth)});
  return extentWidth;
}

void SiteBase::Width(float value) {
  // Using goes first with the new value: if the hook raises, the extent stays as it was and
  // nothing is shown.
  Using(kSite, Access::Set, "Width", std::array{platform::Variant::Single(value)});
  extentWidth = value;
  ShowExtent();
}

float SiteBase::Height() {
  Using(kSite, Access::Get, "Height", std::array{platform::Variant::Single(extentHeight)});
  return extentHeight;
}

void SiteBase::Height(float value) {
  Using(kSite, Access::Set, "Height", std::array{platform::Variant::Single(value)});
  extentHeight = value;
  ShowExtent();
}

Constituent* SiteBase::FirstEditor() const {
  Constituent* first = nullptr;
  for (const auto& c : constituents_)
    if (c->TakesFocus() && c->visible && (first == nullptr || c->tabIndex < first->tabIndex)) first = c.get();
  return first;
}

void SiteBase::Picture(const host::Picture& value) {
  picture = value;
  ShowPicture();
}

void SiteBase::CreateConstituents(const ConstituentClasses& classes) {
  for (const auto& design : control_->Design().constituents) {
    const ConstituentClasses::Make* make = nullptr;
    switch (design.kind) {
      case ConstituentKind::Label: make = &classes.label; break;
      case ConstituentKind::TextBox: make = &classes.textBox; break;
      case ConstituentKind::Line: make = &classes.line; break;
      case ConstituentKind::Object: {
        auto it = classes.objects.find(design.progId);
        if (it == classes.objects.end())
          platform::Raise(platform::kInvalidCall, "The host cannot create a " + design.progId);
        make = &it->second;
        break;
      }
    }
    // The design is applied before the constituent is stored; if ApplyDesign throws, that one is
    // dropped and those made earlier stay.
    auto made = (*make)(*this, design);
    made->ApplyDesign(design);
    constituents_.push_back(std::move(made));
  }
}

bool SiteBase::Fire(std::string_view constituent, std::string_view event, ByRefArgs args) {
  return control_->OnConstituentEvent(constituent, event, args);
}

// The default ignores every argument; hosts override it to log or raise.
void SiteBase::Using(std::string_view, Access, std::string_view, std::span<const platform::Variant>) {}

std::string SiteBase::EventName(std::int32_t dispid) const {
  if (const auto* events = control_->Class().eventInterface)
    if (const auto* m = platform::FindMember(*events, dispid)) return std::string(m->name);
  // With no event interface or no matching member, the name is the DISPID in decimal, for example
  // "7".
  return std::to_string(dispid);
}

platform::BStr SiteBase::Format(const platform::Variant& value, std::u16string_view pattern, int firstDayOfWeek,
                                int firstWeekOfYear) {
  return platform::Format(value, pattern, firstDayOfWeek, firstWeekOfYear, services_.locale);
}

double SiteBase::Date() { return services_.clock(); }

host::Picture SiteBase::LoadPicture(const platform::BStr& fileName) {
  // An empty name gives an empty picture without touching the file system; otherwise every byte of
  // the file becomes the picture.
  if (fileName.empty()) return {};
  std::ifstream in(platform::ToUtf8(fileName), std::ios::binary);
  if (!in) platform::Raise(kFileNotFound, "File not found: " + platform::ToUtf8(fileName));
  return host::Picture(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

const platform::Locale& SiteBase::Locale() { return services_.locale; }

host::Label& SiteBase::LabelNamed(std::string_view name) { return Named<host::Label>(name); }
host::TextBox& SiteBase::TextBoxNamed(std::string_view name) { return Named<host::TextBox>(name); }
host::Line& SiteBase::LineNamed(std::string_view name) { return Named<host::Line>(name); }
// An object constituent is handed out through its Dispatch interface.
platform::Dispatch& SiteBase::ObjectNamed(std::string_view name) { return Named<ObjectConstituent>(name); }

}  // namespace host
