// The date picker MSComCtl2.DTPicker on the Qt Quick host: a date field (a QML TextInput showing
// the date in the locale's short-date pattern) with a button that drops down a calendar over the
// window. Value is a date within [MinDate, MaxDate]; it accepts dates and date texts ("yyyy-MM-dd"
// or the locale's short date), 380 for anything else. Font is a font object whose Size change
// applies to the field.
//
// The field is made the first time the picker is shown or focused (a field that edits text never
// needs one); until then the picker keeps its date, range, font and place itself. Events: Change
// when the date changes by the user, DropDown and CloseUp as the calendar opens and closes,
// LostFocus when the focus leaves for elsewhere in the scene.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>

#include "host/font.h"
#include "host/object_constituent.h"
#include "host/quick/constituents.h"

namespace host::quick {

class QuickDatePicker : public QuickConstituent<ObjectConstituent> {
 public:
  QuickDatePicker(QuickControl& owner, const ConstituentDesign& design);
  ~QuickDatePicker() override;

  bool TakesFocus() const override { return true; }
  double date() const { return date_; }

  // The date field, made now if it was not yet.
  QQuickItem* input();
  // Drops the calendar down (DropDown), or closes it (CloseUp), as the button does.
  void OpenCalendar();
  void CloseCalendar();
  // The calendar while it is down; null otherwise.
  QQuickItem* calendar() const { return calendar_; }
  // The user chose a day in the calendar: Change when it differs, then the calendar closes.
  void Choose(double serial);

  // Called after every change of the date, whatever made it (a Value let, typing, the calendar).
  std::function<void()> onDateChanged;

 protected:
  platform::Variant GetOwn(std::string_view member) override;
  void LetOwn(std::string_view member, const platform::Variant& value) override;
  // Design-time Value, MinDate, MaxDate and Font.
  bool ApplySetting(const Setting& s) override;
  void Realize() override;
  void Focus() override;

 private:
  double Accept(const platform::Variant& v) const;
  // Stores the date; true when it changed. The field shows it.
  bool SetDate(double serial);
  void ShowDate();
  void Typed();
  void ApplyFont();
  std::shared_ptr<StdFont> MakeFont(FontDesc desc);

  double date_, minimum_, maximum_;
  std::shared_ptr<StdFont> font_;
  QPointer<QQuickItem> input_;
  QPointer<QQuickItem> calendar_;
};

}  // namespace host::quick
