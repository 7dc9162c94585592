// The control base and the services its container offers it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/constituents.h"
#include "host/design.h"
#include "host/picture.h"
#include "host/property_bag.h"
#include "platform/dispatch.h"
#include "platform/locale.h"
#include "platform/object.h"
#include "platform/variant.h"

namespace host {

using platform::Variant;

// Event arguments go by reference: the handler writes through these pointers and the caller
// sees what it wrote.
using ByRefArgs = std::span<Variant* const>;

// Message box button sets and answers used by the controls.
inline constexpr std::int32_t kMsgBoxOkOnly = 0;
inline constexpr std::int32_t kMsgBoxResultOk = 1;

// What the container provides to one control instance.
class ControlSite {
 public:
  virtual ~ControlSite() = default;

  // The control's own extent, twips.
  virtual float Width() = 0;
  virtual void Width(float value) = 0;
  virtual float Height() = 0;
  virtual void Height(float value) = 0;
  virtual void Picture(const host::Picture& value) = 0;

  virtual void PropertyChanged(std::string_view name) = 0;
  virtual void RaiseEvent(std::int32_t dispid, ByRefArgs args) = 0;

  virtual std::int32_t MsgBox(const platform::BStr& prompt, std::int32_t buttons) = 0;
  virtual void DoEvents() = 0;
  virtual platform::BStr Format(const Variant& value, std::u16string_view pattern, int firstDayOfWeek,
                                int firstWeekOfYear) = 0;
  virtual double Date() = 0;  // today
  virtual host::Picture LoadPicture(const platform::BStr& fileName) = 0;
  virtual const platform::Locale& Locale() = 0;

  // Constituents by name; 5 for an unknown name, 13 for one of another kind.
  virtual host::Label& LabelNamed(std::string_view name) = 0;
  virtual host::TextBox& TextBoxNamed(std::string_view name) = 0;
  virtual host::Line& LineNamed(std::string_view name) = 0;
  virtual platform::Dispatch& ObjectNamed(std::string_view name) = 0;
};

class UserControl : public platform::Object {
 public:
  // The design-time data from which the host creates the constituents; readable before SetSite.
  virtual const ControlDesign& Design() const = 0;

  // The container hands the control its site before anything else.
  void SetSite(ControlSite* site) { site_ = site; }

  virtual void UserControl_Initialize() {}
  virtual void UserControl_ReadProperties(PropertyBag&) {}
  virtual void UserControl_WriteProperties(PropertyBag&) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_GotFocus() {}

  // Delivers a constituent's event to the handler `<constituent>_<event>`. Returns false when
  // the control has no such handler (the event is then ignored).
  virtual bool OnConstituentEvent(std::string_view constituent, std::string_view event, ByRefArgs args);

 protected:
  ControlSite& Site();

  // The container's services, under the names the controls use.
  float Width() { return Site().Width(); }
  void Width(float value) { Site().Width(value); }
  float Height() { return Site().Height(); }
  void Height(float value) { Site().Height(value); }
  void PropertyChanged(std::string_view name) { Site().PropertyChanged(name); }
  void RaiseEvent(std::int32_t dispid, ByRefArgs args) { Site().RaiseEvent(dispid, args); }
  std::int32_t MsgBox(const platform::BStr& prompt, std::int32_t buttons) { return Site().MsgBox(prompt, buttons); }
  void DoEvents() { Site().DoEvents(); }
  platform::BStr Format(const Variant& value, std::u16string_view pattern, int firstDayOfWeek, int firstWeekOfYear) {
    return Site().Format(value, pattern, firstDayOfWeek, firstWeekOfYear);
  }
  double Date() { return Site().Date(); }
  host::Picture LoadPicture(const platform::BStr& fileName) { return Site().LoadPicture(fileName); }
  void Picture(const host::Picture& value) { Site().Picture(value); }

  // The container's conversions, in its locale.
  std::int32_t CLng(const Variant& v);
  std::int16_t CBool(const Variant& v);
  platform::BStr CStr(const Variant& v);
  float CSng(const platform::BStr& text);

 private:
  ControlSite* site_ = nullptr;
};

}  // namespace host
