// The object constituents the Qt host can create: the image control and the date picker.
#pragma once

#include <QDate>

#include <functional>
#include <memory>

#include "host/object_constituent.h"
#include "host/qt/constituents.h"
#include "host/qt/picture_cache.h"

class QDateEdit;

namespace host::qt {

// An object constituent shown by a child widget of the control.
using QtObject = QtConstituent<ObjectConstituent>;

// Pictokit.ucAPNG: shows the PNG picture held under "data" in its own saved state, stretched to
// its rectangle, drawn by the control's widget (or, once asked for one, by a widget of its own
// that lets the mouse through). Image controls with the same picture share it, and its scaled
// copies, through the process's PictureCache.
class QtImage : public QtObject {
 public:
  QtImage(QtControl& owner, const ConstituentDesign& design);

  // Null when the saved state holds no picture.
  const PictureCache::PictureRef& picture() const { return picture_; }
  // The scaled copy it drew last; null before the first paint, and after a new size that the
  // copy does not fit until the next paint.
  const PictureCache::ScaledRef& scaledCopy() const { return scaled_; }
  // A widget of it covers only the part of the rectangle inside the control; a fill set wider
  // than the control (a ratio above 1) must not become a widget of that size.
  void Place() override;
  bool Windowless() const override { return widget() == nullptr; }
  void Draw(QPainter& painter) override;
  void GiveWidget() override;
  // The rectangle in pixels, before it is cut to the control.
  QRect whole() const { return whole_; }

  // Draws the picture over `target`, the whole rectangle in the painter's coordinates.
  void Paint(QPainter& painter, const QRect& target);

 protected:
  void Show() override;

 private:
  PictureCache::PictureRef picture_;
  PictureCache::ScaledRef scaled_;
  QRect whole_;
};

// MSComCtl2.DTPicker: a date edit with a calendar pop-up. Value is a date within
// [MinDate, MaxDate]; it accepts dates and date texts ("yyyy-MM-dd" or the locale's short date),
// 380 for anything else. Font is a font object whose Size change applies to the picker.
//
// The date edit is built the first time the picker is shown or focused (a field that edits
// text never needs one), and its calendar the first time it drops down; until then the picker
// keeps its date, range, font and place itself.
class QtDatePicker : public QtObject {
 public:
  QtDatePicker(QtControl& owner, const ConstituentDesign& design);

  // The date edit, built now if it was not yet.
  QDateEdit* edit();
  bool TakesFocus() const override { return true; }

  // Called after every change of the date, whatever made it (a Value let, typing, the calendar).
  std::function<void()> onDateChanged;

 protected:
  platform::Variant GetOwn(std::string_view member) override;
  void LetOwn(std::string_view member, const platform::Variant& value) override;
  // Design-time Value, MinDate, MaxDate and Font.
  bool ApplySetting(const Setting& s) override;
  void Realize() override;

 private:
  QDate Accept(const platform::Variant& v) const;
  void SetDate(const QDate& date);
  void ApplyFont();

  QDateEdit* edit_ = nullptr;
  QDate date_, minimum_, maximum_;
  std::shared_ptr<StdFont> font_;
  bool settingDate_ = false;
};

}  // namespace host::qt
