// The object constituents the Qt host can create: the image control and the date picker.
#pragma once

#include <QDate>
#include <QImage>

#include <memory>

#include "host/qt/constituents.h"

class QDateEdit;

namespace host::qt {

// Pictokit.ucAPNG: shows the PNG picture held under "data" in its own saved state.
class QtImage : public QtObject {
 public:
  QtImage(QtControl& owner, const ConstituentDesign& design);

  const QImage& picture() const { return picture_; }
  // The widget covers only the part of the rectangle inside the control; a fill set wider than
  // the control (a ratio above 1) must not become a widget of that size.
  void Place() override;
  // The rectangle in pixels, before it is cut to the control.
  QRect whole() const { return whole_; }

 private:
  QImage picture_;
  QRect whole_;
};

// MSComCtl2.DTPicker: a date edit with a calendar pop-up. Value is a date within
// [MinDate, MaxDate]; it accepts dates and date texts ("yyyy-MM-dd" or the locale's short date),
// 380 for anything else. Font is a font object whose Size change applies to the picker.
class QtDatePicker : public QtObject {
 public:
  QtDatePicker(QtControl& owner, const ConstituentDesign& design);

  QDateEdit* edit() const { return edit_; }
  bool TakesFocus() const override { return visible(); }

 protected:
  platform::Variant GetOwn(std::string_view member) override;
  void LetOwn(std::string_view member, const platform::Variant& value) override;
  void ApplyOwnSetting(const Setting& s) override;

 private:
  QDate Accept(const platform::Variant& v) const;
  void SetDate(const QDate& date);
  void ApplyFont();

  QDateEdit* edit_;
  std::shared_ptr<StdFont> font_;
  bool settingDate_ = false;
};

}  // namespace host::qt
