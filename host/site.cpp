#include "host/site.h"

#include <fstream>
#include <iterator>

#include "host/object_constituent.h"
#include "platform/classinfo.h"
#include "platform/format.h"
#include "platform/text.h"

namespace host {

namespace {
constexpr std::int32_t kFileNotFound = 53;
}  // namespace

SiteBase::SiteBase(HostServices& services, std::shared_ptr<UserControl> control)
    : services_(services), control_(std::move(control)) {}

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
    auto made = (*make)(*this, design);
    made->ApplyDesign(design);
    constituents_.push_back(std::move(made));
  }
}

void SiteBase::Using(std::string_view, Access, std::string_view, std::span<const platform::Variant>) {}

std::string SiteBase::EventName(std::int32_t dispid) const {
  if (const auto* events = control_->Class().eventInterface)
    if (const auto* m = platform::FindMember(*events, dispid)) return std::string(m->name);
  return std::to_string(dispid);
}

platform::BStr SiteBase::Format(const platform::Variant& value, std::u16string_view pattern, int firstDayOfWeek,
                                int firstWeekOfYear) {
  return platform::Format(value, pattern, firstDayOfWeek, firstWeekOfYear, services_.locale);
}

double SiteBase::Date() { return services_.clock(); }

host::Picture SiteBase::LoadPicture(const platform::BStr& fileName) {
  if (fileName.empty()) return {};
  std::ifstream in(platform::ToUtf8(fileName), std::ios::binary);
  if (!in) platform::Raise(kFileNotFound, "File not found: " + platform::ToUtf8(fileName));
  return host::Picture(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

const platform::Locale& SiteBase::Locale() { return services_.locale; }

host::Label& SiteBase::LabelNamed(std::string_view name) { return Named<host::Label>(name); }
host::TextBox& SiteBase::TextBoxNamed(std::string_view name) { return Named<host::TextBox>(name); }
host::Line& SiteBase::LineNamed(std::string_view name) { return Named<host::Line>(name); }
platform::Dispatch& SiteBase::ObjectNamed(std::string_view name) { return Named<ObjectConstituent>(name); }

}  // namespace host
