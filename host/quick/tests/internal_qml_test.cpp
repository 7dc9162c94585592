// The items of the constituents come from QML files one can open: a warning from one names a
// resource that exists (a fault: they named /desklets/host/quick/*.qml, which no disk holds).
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "field/fieldlet.h"
#include "field/identity.h"
#include "host/quick/date_picker.h"
#include "host/quick/quick_control.h"
#include "host/quick/text_box.h"
#include "host/stock_constituents.h"

namespace host::quick {
namespace {

std::string FileOf(const QQuickItem* item) {
  const QQmlContext* context = item != nullptr ? qmlContext(item) : nullptr;
  return context != nullptr ? context->baseUrl().toString().toStdString() : std::string("no QML context");
}

TEST(QuickInternalQmlTest, ItemsComeFromResourceFiles) {
  QuickHost host;
  QQuickWindow window;
  QuickControl control(host, "Field", std::make_shared<field::Fieldlet>(), window.contentItem());
  control.Initialize();
  control.Named<LabelConstituent>(field::kLabelName).Caption(u"shown");
  const QQuickItem* items[] = {control.Named<QuickTextBox>(field::kTextBoxName).input(),
                               control.Named<QuickDatePicker>(field::kDatePickerName).input(),
                               control.itemOf(field::kLabelName)->childItems().value(0)};
  for (const QQuickItem* item : items) {
    const std::string file = FileOf(item);
    EXPECT_EQ(file.rfind("qrc:/desklets/host/quick/", 0), 0u) << file;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file).mid(3))) << file;
  }
}

}  // namespace
}  // namespace host::quick
