// The Qt host's constituents take the site's Using step before every member the control uses, as
// the reference host's do: the date picker's own members included, which once skipped it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/fieldlet.h"
#include "host/qt/qt_control.h"
#include "platform/variant.h"

namespace host::qt {
namespace {

using platform::Variant;
using Lines = std::vector<std::string>;

class RecordingControl : public QtControl {
 public:
  using QtControl::QtControl;
  void Using(std::string_view subject, Access, std::string_view member, std::span<const Variant>) override {
    uses.push_back(std::string(subject) + "." + std::string(member));
  }
  Lines uses;
};

TEST(QtSiteUse, ThePickersOwnMembersGoThroughUsing) {
  QtHost host;
  host.twipsPerPixel = 15;
  RecordingControl control(host, "field", std::make_shared<field::Fieldlet>());
  platform::Dispatch& picker = control.ObjectNamed("dtpDate");
  picker.Let("Value", Variant::String(u"2026-01-02"));
  picker.Get("Value");
  picker.Get("Font");
  picker.Get("MinDate");
  picker.Get("MaxDate");
  EXPECT_EQ(control.uses,
            (Lines{"dtpDate.Value", "dtpDate.Value", "dtpDate.Font", "dtpDate.MinDate", "dtpDate.MaxDate"}));
}

}  // namespace
}  // namespace host::qt
