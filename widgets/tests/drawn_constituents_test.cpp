// The constituents that only draw (the bar's pictures and percentage, the field's caption and
// underline) are drawn by the widget itself, with no QWidget each, until a tool asks for one by
// name (constituentWidget), which changes nothing that shows.
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>
#include <string_view>
#include <vector>

#include "field/identity.h"
#include "gauge/identity.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

QString NameOf(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

// The names of the widgets inside the control, the widget's one child.
QStringList WidgetsInside(const QWidget& widget) {
  const auto children = widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  if (children.size() != 1) return {QString("%1 children").arg(children.size())};
  QStringList names;
  for (const QWidget* w : children[0]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) names << w->objectName();
  return names;
}

struct DrawnCase {
  const char* name;
  bool field;
  std::vector<std::string_view> drawn;  // bottom first
  QStringList withWidgets;              // the constituents that have a widget from the start
  friend void PrintTo(const DrawnCase& c, std::ostream* os) { *os << c.name; }
};

class DrawnConstituents : public WidgetTest, public ::testing::WithParamInterface<DrawnCase> {
 protected:
  DrawnConstituents() {
    window.resize(320, 120);
    if (GetParam().field) {
      auto* field = new FieldletWidget(host);
      field->setCaption("Name: Li");
      widget = field;
    } else {
      auto* bar = new GaugeletWidget(host);
      bar->setValue(40);
      widget = bar;
    }
    auto* column = new QVBoxLayout(&window);
    column->addWidget(widget);
    window.show();
    QCoreApplication::processEvents();
  }

  QWidget window;
  QWidget* widget = nullptr;
};

TEST_P(DrawnConstituents, HaveNoWidgetsUntilOneIsAskedForAndLookTheSameWithThem) {
  EXPECT_EQ(WidgetsInside(*widget), GetParam().withWidgets);
  const QImage drawn = widget->grab().toImage();
  const QSize hint = widget->sizeHint();

  // Asked for from the top down: each gets its widget, and keeps it when one below it is asked for.
  const auto& names = GetParam().drawn;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    QWidget* w = constituentWidget(*widget, NameOf(*it));
    ASSERT_NE(w, nullptr) << *it;
    EXPECT_EQ(w->objectName(), NameOf(*it));
    EXPECT_EQ(constituentWidget(*widget, NameOf(*it)), w);
  }
  QStringList all = GetParam().withWidgets;
  for (const std::string_view name : names) all << NameOf(name);
  QStringList inside = WidgetsInside(*widget);
  inside.sort();
  all.sort();
  EXPECT_EQ(inside, all);
  QCoreApplication::processEvents();
  EXPECT_EQ(widget->grab().toImage(), drawn);
  EXPECT_EQ(widget->sizeHint(), hint);
}

TEST_P(DrawnConstituents, AnUnknownNameOrAnotherWidgetHasNone) {
  EXPECT_EQ(constituentWidget(*widget, "NoSuchConstituent"), nullptr);
  EXPECT_EQ(constituentWidget(*widget, ""), nullptr);
  EXPECT_EQ(WidgetsInside(*widget), GetParam().withWidgets);
  QWidget plain;
  auto* child = new QLineEdit(&plain);
  child->setObjectName(NameOf(gauge::kTextLabelName));
  EXPECT_EQ(constituentWidget(plain, NameOf(gauge::kTextLabelName)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, DrawnConstituents,
    ::testing::Values(
        DrawnCase{"Bar", false, {gauge::kBackPictureName, gauge::kFillPictureName, gauge::kTextLabelName}, {}},
        DrawnCase{"Field", true, {field::kLabelName, field::kUnderlineName}, {NameOf(field::kTextBoxName)}}),
    [](const ::testing::TestParamInfo<DrawnCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace desklets::testing
