// The bar's members as both its faces (GaugeletWidget, the QML Gaugelet) give them, on a holder of
// either toolkit: the same lets, the same refusals, the same states a saved state may hold.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

#include "gauge/gaugelet.h"
#include "host/form_file.h"
#include "host/qtgui/face_holder.h"

namespace desklets::faces {

// A bar reaches only states whose values are whole numbers no less than the least the lets reach:
// why the saved one is not such a state; empty when it is.
QString RefusedBarState(const host::SavedControl& saved);

// A bar's preferred size with its percentage in this font: as QProgressBar's, seven lines wide,
// one line and a margin high.
QSize BarSize(const QFont& font);

// The lets of setRange; stops when a DoEvents handler deletes the face between them. An end the
// bar has already is not set again.
void ApplyBarRange(host::qtgui::FaceHolder& holder, gauge::Gaugelet& bar, int minimum, int maximum);
// The lets that take the bar to a whole state, of the values given: the ends, then the value. When
// a value given breaks its let's rule against the state as a whole, one "无效的值" and no let.
void ApplyBarState(host::qtgui::FaceHolder& holder, gauge::Gaugelet& bar, std::optional<int> minimum,
                   std::optional<int> maximum, std::optional<int> value);

template <class Holder>
class GaugeletFace : public Holder {
 public:
  using Holder::Holder;

  gauge::Gaugelet& bar() const { return this->control().template As<gauge::Gaugelet>(); }

  QSize PreferredSize() const { return BarSize(host::qtgui::CaptionFont(bar().Design())); }
  QString Text() const {
    return this->Get(
        "text", [this] { return QString::fromStdU16String(bar().Text()); }, QString());
  }
  // A set to the value the bar has changes nothing and notifies nothing, as Qt's setters do; the
  // bar's own let (which would notify, refresh and yield) is not run.
  void SetMaximum(int maximum) {
    if (maximum != bar().Max()) this->Set("setMaximum", [&] { bar().Max(maximum); });
  }
  void SetMinimum(int minimum) {
    if (minimum != bar().Min()) this->Set("setMinimum", [&] { bar().Min(minimum); });
  }
  void SetValue(int value) {
    if (value != bar().Value()) this->Set("setValue", [&] { bar().Value(value); });
  }
  // Both ends, or "无效的值" for no range; the ends in the order in which both lets are accepted.
  void SetRange(int minimum, int maximum) {
    if (minimum != bar().Min() || maximum != bar().Max())
      this->Set("setRange", [&] { ApplyBarRange(*this, bar(), minimum, maximum); });
  }
  // A whole state at once, each value given or left as it is (a QML declaration): each value given
  // is checked by its let's rule against the other two as they will be, and the state is reached
  // in an order the lets accept, whatever order it was written in. A value the rules refuse is one
  // "无效的值" for the whole state, and nothing changes.
  void SetState(std::optional<int> maximum, std::optional<int> minimum, std::optional<int> value) {
    if ((!maximum || *maximum == bar().Max()) && (!minimum || *minimum == bar().Min()) &&
        (!value || *value == bar().Value()))
      return;
    this->Set("setState", [&] { ApplyBarState(*this, bar(), minimum, maximum, value); });
  }

  void Event(std::int32_t, host::ByRefArgs) override {}  // the bar raises none
  QString Refuses(const host::SavedControl& saved) const override { return RefusedBarState(saved); }
};

}  // namespace desklets::faces
