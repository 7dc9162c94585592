// A form on the reference host: saved as the text of a form file and loaded back, all or nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/fieldlet.h"
#include "gauge/gaugelet.h"
#include "host/memory/memory_form.h"
#include "platform/date.h"
#include "platform/error.h"

namespace host::memory::testing {
namespace {

using Lines = std::vector<std::string>;

// A fixed day for the host clock, so whatever a control reads from the clock is the same in every
// form built here.
double Today() { return platform::DateSerial(2024, 3, 15); }

// A form holding a bar "progress" and a field "name", placed in that order, on a host of its own.
struct BarAndField {
  BarAndField() {
    // Set before either Add, so the clock is already fixed for anything that runs while the
    // controls are placed.
    host.clock = Today;
    form.Add("progress", [] { return std::make_shared<gauge::Gaugelet>(); });
    form.Add("name", [] { return std::make_shared<field::Fieldlet>(); });
    // Clears what placing the two controls logged, so each test's log checks see only what its own
    // steps cause.
    host.log.Clear();
  }
  // Both helpers reach the controls placed on this form by name, so after a load they show what
  // the load applied.
  gauge::Gaugelet& bar() { return form.Find("progress")->As<gauge::Gaugelet>(); }
  field::Fieldlet& field() { return form.Find("name")->As<field::Fieldlet>(); }
  // Values other than the defaults in every property either control saves.
  void Change() {
    bar().Max(250);
    bar().Min(10);
    bar().Value(40);
    field().setDate(u"2020-02-29");
    field().DataType(5);  // shows the date in the caption: the caption comes after it
    field().Caption(u"张三 \"the first\"");
    field().FontSize(12);
    field().Locked(platform::kTrue);
    field().BackColor(0x00112233);
    // Clears the log of these property changes, so the next check counts only what a save or a
    // load does.
    host.log.Clear();
  }

  // Declared before form, which takes a reference to it: members are built in declaration order,
  // so the host exists before the form is built.
  MemoryHost host;
  MemoryForm form{host};
};

TEST(MemoryForm, SaveThenLoadGivesEachControlItsValues) {
  BarAndField saved;
  saved.Change();
  const std::string text = saved.form.SaveText();
  // One WriteProperties per placed control, two controls and two entries; Only keeps just the
  // host's actions.
  EXPECT_EQ(saved.host.log.Only({Action::Host}), (Lines{"WriteProperties", "WriteProperties"}));

  // A second form on a host of its own, so the load is checked on controls that never held the
  // changed values.
  BarAndField loaded;
  loaded.form.LoadText(text);
  EXPECT_EQ(loaded.bar().Max(), 250);
  EXPECT_EQ(loaded.bar().Min(), 10);
  EXPECT_EQ(loaded.bar().Value(), 40);
  EXPECT_EQ(loaded.field().Caption(), u"张三 \"the first\"");
  EXPECT_EQ(loaded.field().FontSize(), 12);
  EXPECT_EQ(loaded.field().Locked(), platform::kTrue);
  EXPECT_EQ(loaded.field().BackColor(), 0x00112233);
  EXPECT_EQ(loaded.field().DataType(), 5);
  EXPECT_EQ(loaded.field().setDate(), saved.field().setDate());
  EXPECT_NE(loaded.field().setDate(), BarAndField().field().setDate());  // not today's
  // The scratch controls the load tried the values on first live on hosts of their own.
  EXPECT_EQ(loaded.host.log.Only({Action::Host}), (Lines{"ReadProperties", "ReadProperties"}));
  // Saving the loaded form gives back the same text, so a save and a load lose nothing the file
  // holds.
  EXPECT_EQ(loaded.form.SaveText(), text);
}

TEST(MemoryForm, AControlOnlyInTheFileIsAnErrorAndOneOnlyOnTheFormKeepsItsValues) {
  BarAndField saved;
  saved.Change();
  // A form with only the bar, on its own host, so the file's block for "name" finds no control.
  MemoryHost host;
  MemoryForm barOnly(host);
  barOnly.Add("progress", [] { return std::make_shared<gauge::Gaugelet>(); });
  // The file holds a control this form lacks, so the whole load throws FormFileError.
  EXPECT_THROW(barOnly.LoadText(saved.form.SaveText()), FormFileError);

  BarAndField loaded;
  // Set before the load, so the check below shows that the load left alone the field the text does
  // not mention.
  loaded.field().Caption(u"kept");
  // The form file layout: a header line, then for each control a "control <name> <class>" line,
  // indented "<key> <type> <value>" lines and "end".
  loaded.form.LoadText("desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 250\nend\n");
  EXPECT_EQ(loaded.bar().Max(), 250);
  EXPECT_EQ(loaded.field().Caption(), u"kept");
}

// One refused form text: its test name, the text, the line the error must name and a phrase its
// message must contain.
struct RefusedCase {
  const char* name;
  const char* text;
  int line;
  const char* says;  // part of the message
};
// Lets gtest print a case by its name alone.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class MemoryFormRefused : public ::testing::TestWithParam<RefusedCase> {};

// In each, the bar's block comes first and is one the bar takes.
const RefusedCase kRefused[] = {
    {"Malformed",
     "desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 99\nend\ncontrol name Fieldkit.Fieldlet\n  "
     "PLocked boolean maybe\nend\n",
     6, "true or false"},
    {"NoSuchControl",
     "desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 99\nend\ncontrol other Fieldkit.Fieldlet\nend\n",
     5, "no control named \"other\""},
    {"OfAnotherClass",
     "desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 99\nend\ncontrol name Gaugekit.Gaugelet\nend\n",
     5, "is a Fieldkit.Fieldlet on this form"},
    {"KeyTheControlDoesNotSave",
     "desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 99\nend\ncontrol name Fieldkit.Fieldlet\n  "
     "PColour long 5\nend\n",
     6, "has no property \"PColour\""},
    {"ValueTheFieldRefuses",
     "desklets-form 1\ncontrol progress Gaugekit.Gaugelet\n  Max long 99\nend\ncontrol name Fieldkit.Fieldlet\n  "
     "PCaption string \"after\"\n  PFontSize string \"big\"\nend\n",
     5, "control \"name\" refuses its saved properties"},
};

TEST_P(MemoryFormRefused, NamesTheLineAndChangesNothing) {
  const RefusedCase& c = GetParam();
  BarAndField form;
  form.Change();
  // The form's text before the load, to show afterwards that the refused load changed no property.
  const std::string before = form.form.SaveText();
  // Clears the WriteProperties of that save, so any entry left after the load came from the load
  // itself.
  form.host.log.Clear();
  try {
    form.form.LoadText(c.text);
    // Reached only when LoadText returned without throwing.
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    // Lines count from 1 with the header as the first; a value the control refuses as a whole, as
    // in ValueTheFieldRefuses, gives its "control" line, 5, not the line of the bad property.
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
  }
  // Even the bar, whose block came first and was good, got nothing: the refusal is found on
  // scratch controls before anything reaches a placed one.
  EXPECT_EQ(form.host.log.All(), Lines{}) << "a refused load reached a placed control";
  EXPECT_EQ(form.form.SaveText(), before);
}
// Names each instance after its case, such as
// Texts/MemoryFormRefused.NamesTheLineAndChangesNothing/Malformed.
INSTANTIATE_TEST_SUITE_P(Texts, MemoryFormRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MemoryForm, ANameAFormFileCannotHoldOrOneTakenIsRefused) {
  BarAndField form;
  // A name with a space, one starting with a digit, an empty name and one the bar already holds.
  for (const char* name : {"two words", "9lives", "", "progress"}) {
    try {
      form.form.Add(name, [] { return std::make_shared<gauge::Gaugelet>(); });
      ADD_FAILURE() << "placed " << name;
    } catch (const platform::RuntimeError& e) {
      EXPECT_EQ(e.number(), platform::kInvalidCall) << name;
    }
  }
  // No refused Add reached the host, so a failed Add places nothing.
  EXPECT_EQ(form.host.log.All(), Lines{}) << "a refused control was placed";
}

}  // namespace
}  // namespace host::memory::testing
