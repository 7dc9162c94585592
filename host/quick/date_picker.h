// The date picker MSComCtl2.DTPicker on the Qt Quick host: a date field (a QML TextInput showing
// the date in the locale's short-date pattern) with a button that drops down a calendar over the
// window. The shared picker (host/date_picker.h) keeps the date, the range and the font; this one
// shows them and tells the picker the date its user typed or chose.
//
// The field is made the first time the picker is shown or focused (a field that edits text never
// needs one). Events: Change when the user changes the date, DropDown and CloseUp as the calendar
// opens and closes, LostFocus when the focus leaves for elsewhere in the scene.
#pragma once

#include <QPointer>

#include "host/date_picker.h"
#include "host/quick/constituents.h"

namespace host::quick {

class QuickDatePicker : public QuickEditor<DatePickerConstituent> {
 public:
  QuickDatePicker(QuickControl& owner, const ConstituentDesign& design);
  ~QuickDatePicker() override;

  // Drops the calendar down (DropDown), or closes it (CloseUp), as the button does.
  void OpenCalendar();
  void CloseCalendar();
  // The calendar while it is down; null otherwise.
  QQuickItem* calendar() const { return calendar_; }
  // The user chose a day in the calendar: Change when it differs, then the calendar closes.
  void Choose(double serial);

 protected:
  void Made(QQuickItem& field) override;
  void ShowDate() override;
  void ShowFont() override;

 private:
  void Typed();

  QPointer<QQuickItem> calendar_;
};

}  // namespace host::quick
