// What the sites of every host share: the services a control gets from its container (formats,
// today's date, the locale, pictures from files), its constituents made from its design and found
// by name, and the name of a raised event. A host adds its extent, its container events, message
// boxes and DoEvents, and what it does when a control uses a member (the Using hook).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/constituent.h"
#include "host/user_control.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/locale.h"

namespace host {

// The services every control on a host shares.
struct HostServices {
  platform::Locale locale;
  platform::Clock clock = platform::SystemToday;  // today's date; tests fix it
};

// The object classes a control may ask for, by ProgID.
inline constexpr char kImageClass[] = "Pictokit.ucAPNG";
inline constexpr char kDatePickerClass[] = "MSComCtl2.DTPicker";

// The classes a host makes constituents of: one for each stock kind, and object classes by ProgID.
struct ConstituentClasses {
  using Make = std::function<std::unique_ptr<Constituent>(SiteBase&, const ConstituentDesign&)>;
  Make label, textBox, line;
  std::map<std::string, Make, std::less<>> objects;
};

// A maker of T, whose constructor takes the host's own site class.
template <class T, class Site>
ConstituentClasses::Make MakerOf() {
  return [](SiteBase& site, const ConstituentDesign& design) -> std::unique_ptr<Constituent> {
    return std::make_unique<T>(static_cast<Site&>(site), design);
  };
}

// A host's classes: its own class for each kind the host knows.
template <class Site, class Label, class TextBox, class Line, class Image, class DatePicker>
ConstituentClasses ClassesOf() {
  return {MakerOf<Label, Site>(),
          MakerOf<TextBox, Site>(),
          MakerOf<Line, Site>(),
          {{kImageClass, MakerOf<Image, Site>()}, {kDatePickerClass, MakerOf<DatePicker, Site>()}}};
}

class SiteBase : public ControlSite {
 public:
  SiteBase(HostServices& services, std::shared_ptr<UserControl> control);

  UserControl& control() { return *control_; }
  template <class C>
  C& As() {
    return dynamic_cast<C&>(*control_);
  }

  const std::vector<std::unique_ptr<Constituent>>& constituents() const { return constituents_; }
  // The constituent of that name as a T; 5 for an unknown name, 13 for one of another kind.
  template <class T>
  T& Named(std::string_view name);

  // Goes first in every member a control uses of a constituent (subject: its name) or of the
  // site ("UserControl"), with the value read or set or the arguments of a call. The reference
  // host raises its injected failures here and logs; the default does nothing.
  virtual void Using(std::string_view subject, Access access, std::string_view member,
                     std::span<const platform::Variant> values);

  // The name of one of the control's events, from its event interface; the DISPID when unknown.
  std::string EventName(std::int32_t dispid) const;

  // ControlSite
  platform::BStr Format(const platform::Variant& value, std::u16string_view pattern, int firstDayOfWeek,
                        int firstWeekOfYear) override;
  double Date() override;
  host::Picture LoadPicture(const platform::BStr& fileName) override;  // 53 for a file not found
  const platform::Locale& Locale() override;
  host::Label& LabelNamed(std::string_view name) override;
  host::TextBox& TextBoxNamed(std::string_view name) override;
  host::Line& LineNamed(std::string_view name) override;
  platform::Dispatch& ObjectNamed(std::string_view name) override;

 protected:
  // Makes the constituents of the control's design, bottom of the stacking order first, each
  // with its design-time settings; 5 for an object class the host cannot create, 438 for a
  // setting a constituent does not know.
  void CreateConstituents(const ConstituentClasses& classes);

  HostServices& services_;
  std::shared_ptr<UserControl> control_;
  std::vector<std::unique_ptr<Constituent>> constituents_;
};

template <class T>
T& SiteBase::Named(std::string_view name) {
  for (auto& c : constituents_) {
    if (c->name() != name) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) return *typed;
    platform::Raise(platform::kTypeMismatch, "Constituent " + std::string(name) + " is of another kind");
  }
  platform::Raise(platform::kInvalidCall, "No constituent named " + std::string(name));
}

}  // namespace host
