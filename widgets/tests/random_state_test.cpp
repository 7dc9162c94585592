// Random sequences of sets, accepted and refused, then saveState into a fresh widget: whatever a
// widget holds it saves, and restoreState gives back the same properties and the same bytes.
// The seed is printed; DESKLETS_SEED=<n> runs one again.
#include <QMetaProperty>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <random>

#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

constexpr int kRounds = 60;
constexpr int kLongestSaved = 16384;

std::uint32_t Seed() {
  const QByteArray given = qgetenv("DESKLETS_SEED");
  const std::uint32_t seed = given.isEmpty() ? 20261213u : static_cast<std::uint32_t>(given.toULong());
  std::cout << "seed " << seed << " (DESKLETS_SEED=" << seed << " runs it again)\n";
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

  // Mostly small, sometimes at the ends of the range.
  int Number() {
    static const int kEdges[] = {std::numeric_limits<int>::min(), -1, 0, 1, std::numeric_limits<int>::max()};
    return Chance(10) ? kEdges[Between(0, 4)] : Between(-20, 400);
  }
  // Letters, Chinese, quotes, backslashes and control characters; now and then at or over the
  // longest a saved state holds.
  QString Text() {
    static const char16_t kUnits[] = u"aZ9 \"\\\n\t\r张三生日é\u00a0\u2028~";
    const int length = Chance(5) ? kLongestSaved + Between(-1, 1) : Between(0, 12);
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i) s += QChar(kUnits[Between(0, static_cast<int>(std::size(kUnits)) - 2)]);
    return s;
  }
  QDate Day() {
    if (Chance(10)) return Chance(50) ? QDate() : QDate(1500, 1, 1);  // refused
    return QDate(1601, 1, 1).addDays(Between(0, 3000000));
  }

 private:
  std::mt19937 engine_;
};

// The NOTIFY properties of a widget with their values, in declaration order.
QVariantList Properties(const QWidget& w) {
  QVariantList values;
  const QMetaObject& meta = *w.metaObject();
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) values << meta.property(i).read(&w);
  return values;
}

template <class W>
void RoundTrips(WidgetTest& test, Host& host, Random& random, const std::vector<std::function<void(W&)>>& sets) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    W widget(host);
    const int count = random.Between(1, 25);
    for (int i = 0; i < count; ++i) sets[static_cast<std::size_t>(random.Between(0, int(sets.size()) - 1))](widget);
    const QByteArray state = widget.saveState();
    ASSERT_FALSE(state.isEmpty());
    W fresh(host);
    QString error;
    ASSERT_TRUE(fresh.restoreState(state, &error)) << error.toStdString() << "\n" << state.toStdString();
    EXPECT_EQ(Properties(fresh), Properties(widget));
    EXPECT_EQ(fresh.saveState(), state);
  }
  (void)test;
}

class RandomStateTest : public WidgetTest {};

TEST_F(RandomStateTest, BarRestoresWhatItSaved) {
  Random random(Seed());
  const std::vector<std::function<void(GaugeletWidget&)>> sets = {
      [&](GaugeletWidget& w) { w.setMaximum(random.Number()); },
      [&](GaugeletWidget& w) { w.setMinimum(random.Number()); },
      [&](GaugeletWidget& w) { w.setValue(random.Number()); },
      [&](GaugeletWidget& w) {  // one the bar takes, when there is one
        w.setValue(w.minimum() <= w.maximum() ? random.Between(w.minimum(), w.maximum()) : random.Number());
      },
      [&](GaugeletWidget& w) { w.setRange(random.Number(), random.Number()); },
  };
  RoundTrips<GaugeletWidget>(*this, host, random, sets);
  EXPECT_FALSE(messages.isEmpty());  // refusals were among the sets
  EXPECT_TRUE(errors.isEmpty()) << errors.join(", ").toStdString();
}

TEST_F(RandomStateTest, FieldRestoresWhatItSaved) {
  Random random(Seed());
  const std::vector<std::function<void(FieldletWidget&)>> sets = {
      [&](FieldletWidget& w) { w.setCaption(random.Text()); },
      [&](FieldletWidget& w) { w.setText(random.Text()); },
      [&](FieldletWidget& w) { w.setFontSize(random.Chance(20) ? random.Number() : random.Between(1, 72)); },
      [&](FieldletWidget& w) { w.setLocked(random.Chance(50)); },
      [&](FieldletWidget& w) {
        w.setBackColor(random.Chance(10)
                           ? QColor()
                           : QColor(random.Between(0, 255), random.Between(0, 255), random.Between(0, 255)));
      },
      [&](FieldletWidget& w) { w.setDataType(random.Chance(50) ? FieldletWidget::Text : FieldletWidget::Date); },
      [&](FieldletWidget& w) { w.setDate(random.Day()); },
  };
  RoundTrips<FieldletWidget>(*this, host, random, sets);
  EXPECT_FALSE(errors.isEmpty());  // refusals were among the sets
  EXPECT_FALSE(errors.join(",").contains("saveState")) << errors.join(", ").toStdString();
}

}  // namespace
}  // namespace desklets::testing
