// What a site tells the face that shows its control: each real change of the picker's date,
// whatever made it (the calendar, typing, a let), and each editor that closes after it was shown.
// The faces hear these here and never reach a constituent by its type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/fieldlet.h"
#include "host/memory/control_instance.h"
#include "host/memory/user_input.h"
#include "platform/date.h"

namespace host {
namespace {

using Lines = std::vector<std::string>;

class Heard : public SiteListener {
 public:
  void DateChanged(std::string_view picker) override { lines.push_back("date " + std::string(picker)); }
  void EditorClosed(std::string_view editor) override { lines.push_back("closed " + std::string(editor)); }
  Lines lines;
};

class SiteListenerTest : public ::testing::Test {
 protected:
  SiteListenerTest() {
    host.clock = [] { return platform::DateSerial(2026, 12, 13); };
    site = std::make_unique<memory::ControlInstance>(host, std::make_shared<field::Fieldlet>());
    site->Initialize();
    site->Resize(3000, 400);
    site->Listen(&heard);
  }
  field::Fieldlet& field() { return site->As<field::Fieldlet>(); }

  memory::MemoryHost host;
  std::unique_ptr<memory::ControlInstance> site;
  Heard heard;
};

TEST_F(SiteListenerTest, EveryRealDateChangeIsHeardOnceWhateverMadeIt) {
  field().DataType(1);
  memory::User user(*site);
  user.Click("Lb");
  user.PickDate(2026, 1, 2);
  user.PickDate(2026, 1, 2);  // the same day again: no change
  user.TypeDate(u"2026-01-03");
  field().setDate(u"2026-01-04");
  field().setDate(u"2026-01-04");  // no change
  EXPECT_EQ(heard.lines, (Lines{"date dtpDate", "date dtpDate", "date dtpDate"}));
}

TEST_F(SiteListenerTest, AnEditorThatClosesIsHeardAndOneNeverShownIsNot) {
  memory::User user(*site);
  user.Click("Lb");
  user.Leave();
  field().DataType(1);
  user.Enter();
  user.Leave();
  EXPECT_EQ(heard.lines, (Lines{"closed Txt", "closed dtpDate"}));
}

TEST_F(SiteListenerTest, ASiteWithoutAListenerTellsNobody) {
  site->Listen(nullptr);
  field().DataType(1);
  memory::User user(*site);
  user.Click("Lb");
  user.PickDate(2026, 1, 2);
  user.Leave();
  EXPECT_TRUE(heard.lines.empty());
}

}  // namespace
}  // namespace host
