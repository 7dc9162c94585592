// The object constituents the Qt host can create: the image control and the date picker.
#pragma once

#include "host/date_picker.h"
#include "host/object_constituent.h"
#include "host/qt/constituents.h"
#include "host/qtgui/picture_cache.h"

class QDateEdit;

namespace host::qt {

// An object constituent shown by a child widget of the control.
using QtObject = QtConstituent<ObjectConstituent>;

// Pictokit.ucAPNG: shows the PNG picture held under "data" in its own saved state, stretched to
// its rectangle. Image controls with the same picture share it, and its scaled copies, through
// the process's PictureCache (host/qtgui).
class QtImage : public QtObject {
 public:
  QtImage(QtControl& owner, const ConstituentDesign& design);

  // Null when the saved state holds no picture.
  const qtgui::PictureCache::PictureRef& picture() const { return picture_; }
  // The scaled copy it drew last; null before the first paint, and after a new size that the
  // copy does not fit until the next paint.
  const qtgui::PictureCache::ScaledRef& scaledCopy() const { return scaled_; }
  // The widget covers only the part of the rectangle inside the control; a fill set wider than
  // the control (a ratio above 1) must not become a widget of that size.
  void Place() override;
  // The rectangle in pixels, before it is cut to the control.
  QRect whole() const { return whole_; }

  // Draws the picture over `target`, the whole rectangle in the painter's coordinates.
  void Paint(QPainter& painter, const QRect& target);

 private:
  qtgui::PictureCache::PictureRef picture_;
  qtgui::PictureCache::ScaledRef scaled_;
  QRect whole_;
};

// MSComCtl2.DTPicker (host/date_picker.h) shown by a date edit with a calendar pop-up.
//
// The date edit is built the first time the picker is shown or focused (a field that edits
// text never needs one), and its calendar the first time it drops down; until then the picker
// keeps its date, range, font and place itself.
class QtDatePicker : public QtConstituent<DatePickerConstituent> {
 public:
  QtDatePicker(QtControl& owner, const ConstituentDesign& design);

  // The date edit, built now if it was not yet.
  QDateEdit* edit();

 protected:
  void ShowDate() override;
  void ShowRange() override;
  void ShowFont() override;
  void Realize() override;

 private:
  QDateEdit* edit_ = nullptr;
  bool showingDate_ = false;
};

}  // namespace host::qt
