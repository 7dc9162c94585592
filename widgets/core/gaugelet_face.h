// The bar's members as both its faces (GaugeletWidget, the QML Gaugelet) give them, on a holder of
// either toolkit: the same lets, the same refusals, the same states a saved state may hold.
#pragma once

#include <QString>

#include "gauge/gaugelet.h"
#include "host/form_file.h"
#include "host/qtgui/face_holder.h"

namespace desklets::faces {

// A bar reaches only states whose values are whole numbers no less than the least the lets reach:
// why the saved one is not such a state; empty when it is.
QString RefusedBarState(const host::SavedControl& saved);

// The lets of setRange; stops when a DoEvents handler deletes the face between them.
void ApplyBarRange(host::qtgui::FaceHolder& holder, gauge::Gaugelet& bar, int minimum, int maximum);

template <class Holder>
class GaugeletFace : public Holder {
 public:
  using Holder::Holder;

  gauge::Gaugelet& bar() const { return this->control().template As<gauge::Gaugelet>(); }

  QString Text() const {
    return this->Get(
        "text", [this] { return QString::fromStdU16String(bar().Text()); }, QString());
  }
  void SetMaximum(int maximum) {
    this->Set("setMaximum", [&] { bar().Max(maximum); });
  }
  void SetMinimum(int minimum) {
    this->Set("setMinimum", [&] { bar().Min(minimum); });
  }
  void SetValue(int value) {
    this->Set("setValue", [&] { bar().Value(value); });
  }
  // Both ends, or "无效的值" for no range; the ends in the order in which both lets are accepted.
  void SetRange(int minimum, int maximum) {
    this->Set("setRange", [&] { ApplyBarRange(*this, bar(), minimum, maximum); });
  }

  void Event(std::int32_t, host::ByRefArgs) override {}  // the bar raises none
  QString Refuses(const host::SavedControl& saved) const override { return RefusedBarState(saved); }
};

}  // namespace desklets::faces
