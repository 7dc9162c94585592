// The object constituents the Qt host can create: the image control and the date picker.
#pragma once

#include <QDate>

#include <memory>

#include "host/qt/constituents.h"
#include "host/qt/picture_cache.h"

class QDateEdit;

namespace host::qt {

// Pictokit.ucAPNG: shows the PNG picture held under "data" in its own saved state, stretched to
// its rectangle. Image controls with the same picture share it, and its scaled copies, through
// the process's PictureCache.
class QtImage : public QtObject {
 public:
  QtImage(QtControl& owner, const ConstituentDesign& design);

  // Null when the saved state holds no picture.
  const PictureCache::PictureRef& picture() const { return picture_; }
  // The scaled copy it drew last; null before the first paint, and after a new size that the
  // copy does not fit until the next paint.
  const PictureCache::ScaledRef& scaledCopy() const { return scaled_; }
  // The widget covers only the part of the rectangle inside the control; a fill set wider than
  // the control (a ratio above 1) must not become a widget of that size.
  void Place() override;
  // The rectangle in pixels, before it is cut to the control.
  QRect whole() const { return whole_; }

  // Draws the picture over `target`, the whole rectangle in the painter's coordinates.
  void Paint(QPainter& painter, const QRect& target);

 private:
  PictureCache::PictureRef picture_;
  PictureCache::ScaledRef scaled_;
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
