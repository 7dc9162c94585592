// What the sites of every host share: the services a control gets from its container (formats,
// today's date, the locale, pictures from files), its constituents made from its design and found
// by name, and the name of a raised event. A host adds its extent, its container events, message
// boxes and DoEvents, and what it does when a control uses a member (the Using hook).
#pragma once

#include <cstdint>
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

// What a site tells the face that shows its control (a widget, an item) of changes the control's
// own events do not carry. A face listens here and never reaches a constituent by its type.
class SiteListener {
 public:
  virtual ~SiteListener() = default;
  // The date picker's date changed: by a let, by typing or by the calendar.
  virtual void DateChanged(std::string_view picker) = 0;
  // An editor (a text box, a date picker) that was shown is hidden again.
  virtual void EditorClosed(std::string_view editor) = 0;
};

// The container's events, as a host delivers them to a control in its life cycle.
enum class ContainerEvent : std::uint8_t { Initialize, ReadProperties, WriteProperties, Resize };
std::string_view NameOf(ContainerEvent event);

// The site of one control on a host. Its life cycle is the same on every host: the site is made
// with the control's extent and picture from its design, makes the constituents and hands the
// control its site (Site); the container then delivers Initialize, ReadProperties when there is
// saved state, and Resize whenever the control gets a size; the site takes itself back from the
// control when it goes (Unsite). A host records each container event, shows the extent and the
// picture, and draws.
class SiteBase : public ControlSite {
 public:
  SiteBase(HostServices& services, std::shared_ptr<UserControl> control);
  ~SiteBase() override;
  SiteBase(const SiteBase&) = delete;
  SiteBase& operator=(const SiteBase&) = delete;

  // The container's events; a handler's error reaches the caller.
  void Initialize();
  void ReadProperties(PropertyBag& bag);
  void WriteProperties(PropertyBag& bag);
  void Resize(float width, float height);  // a new extent, then Resize

  // The control's own extent (twips) and picture, as the container holds them.
  float extentWidth = 0;
  float extentHeight = 0;
  host::Picture picture;

  UserControl& control() { return *control_; }
  const std::shared_ptr<UserControl>& shared() const { return control_; }
  template <class C>
  C& As() {
    return dynamic_cast<C&>(*control_);
  }

  const std::vector<std::unique_ptr<Constituent>>& constituents() const { return constituents_; }
  // Where the focus goes when it arrives from outside: the shown constituent that takes the focus
  // first in tab order; null when there is none (the control itself takes it).
  Constituent* FirstEditor() const;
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

  // Delivers a constituent's event to the control's handler (`Txt_KeyPress`); false when it has
  // none. The default lets a handler's error reach the caller; a host that runs an event loop
  // reports it instead.
  virtual bool Fire(std::string_view constituent, std::string_view event, ByRefArgs args = {});
  // Puts the focus on a shown constituent; a host that draws gives it to the constituent's widget.
  virtual void FocusOn(Constituent&) {}

  // The face that listens to the site, or none.
  void Listen(SiteListener* listener) { listener_ = listener; }
  SiteListener* listener() const { return listener_; }

  // ControlSite: the extent, as read and set through Using; the picture.
  float Width() override;
  void Width(float value) override;
  float Height() override;
  void Height(float value) override;
  void Picture(const host::Picture& value) override;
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
  // Makes the constituents, then hands the control its site: a host's site calls it once it can
  // show them. Unsite takes the site back from the control; the destructor does it at the latest.
  void Site(const ConstituentClasses& classes);
  void Unsite();

  // What a host does beyond the state: records a container event it delivers, shows the extent
  // and the picture.
  virtual void Record(ContainerEvent) {}
  virtual void ShowExtent() {}
  virtual void ShowPicture() {}

  bool initialized_ = false;  // Initialize has run

  HostServices& services_;
  std::shared_ptr<UserControl> control_;
  std::vector<std::unique_ptr<Constituent>> constituents_;
  SiteListener* listener_ = nullptr;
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
