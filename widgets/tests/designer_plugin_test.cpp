// The Qt Designer plugin as Designer loads it, and a form made with it compiled by uic.
#include <QPluginLoader>
#include <QXmlStreamReader>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

#include "ui_form.h"
#include "ui_older_form.h"
#include "widgets/tests/fixture.h"

namespace desklets::testing {
namespace {

struct PluginWidget {
  const char* name;
  const char* toolbox;  // the control's toolbox picture
  const QMetaObject* meta;
};
const PluginWidget kWidgets[] = {
    {"desklets::GaugeletWidget", GAUGELET_TOOLBOX, &GaugeletWidget::staticMetaObject},
    {"desklets::FieldletWidget", FIELDLET_TOOLBOX, &FieldletWidget::staticMetaObject},
};

// The class, name and geometry of the one widget in a domXml text.
struct DomWidget {
  QString className, name;
  QSize size;
};
DomWidget ReadDom(const QString& xml) {
  DomWidget dom;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.name() == u"widget") {
      dom.className = reader.attributes().value("class").toString();
      dom.name = reader.attributes().value("name").toString();
    } else if (reader.name() == u"width") {
      dom.size.setWidth(reader.readElementText().toInt());
    } else if (reader.name() == u"height") {
      dom.size.setHeight(reader.readElementText().toInt());
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return dom;
}

TEST(DesignerPluginTest, OffersBothWidgetsInOneGroup) {
  QPluginLoader loader(DESIGNER_PLUGIN_PATH);
  auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
  ASSERT_NE(collection, nullptr) << loader.errorString().toStdString();
  const QList<QDesignerCustomWidgetInterface*> widgets = collection->customWidgets();
  ASSERT_EQ(widgets.size(), std::size(kWidgets));
  for (std::size_t i = 0; i < std::size(kWidgets); ++i) {
    const PluginWidget& expected = kWidgets[i];
    QDesignerCustomWidgetInterface* w = widgets[static_cast<qsizetype>(i)];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(w->name(), expected.name);
    EXPECT_EQ(w->group(), "Desklets");
    EXPECT_EQ(w->includeFile(), "desklets/widgets.h");
    EXPECT_FALSE(w->isContainer());

    // The icon is the toolbox picture, pixel for pixel.
    const QImage toolbox(expected.toolbox);
    ASSERT_FALSE(toolbox.isNull());
    const QIcon icon = w->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage shown = icon.pixmap(toolbox.size()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, toolbox.convertToFormat(QImage::Format_RGB32));

    // Designer makes the widget through the plugin and places it as domXml says.
    QWidget parent;
    QWidget* made = w->createWidget(&parent);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->metaObject(), expected.meta);
    EXPECT_EQ(made->parent(), &parent);
    const DomWidget dom = ReadDom(w->domXml());
    EXPECT_EQ(dom.className, expected.name);
    EXPECT_FALSE(dom.name.isEmpty());
    EXPECT_EQ(dom.size, made->size());  // the control's design size, not its size hint
  }
}

// A form with the properties in the order Designer writes them loads as designed (a fault: a
// date field designed with a date showed 2012-09-06).
TEST(DesignerFormTest, UicFormLoadsAsDesigned) {
  QWidget form;
  Ui::Form ui;
  ui.setupUi(&form);
  EXPECT_EQ(ui.gauge->maximum(), 1000);
  EXPECT_EQ(ui.gauge->minimum(), 500);
  EXPECT_EQ(ui.gauge->value(), 700);
  EXPECT_EQ(ui.gauge->text(), "70%");

  // The date field shows its date, as the default host writes it.
  FieldletWidget shown;
  shown.setDate(QDate(2024, 5, 1));
  shown.setDataType(FieldletWidget::Date);
  EXPECT_EQ(ui.field->dataType(), FieldletWidget::Date);
  EXPECT_EQ(ui.field->date(), QDate(2024, 5, 1));
  EXPECT_EQ(ui.field->caption(), shown.caption());
  EXPECT_EQ(ui.field->backColor(), QColor(255, 255, 192));

  EXPECT_EQ(ui.birthday->date(), QDate(2001, 9, 9));
  EXPECT_EQ(ui.birthday->caption(), QString::fromUtf8("生日"));  // a designed caption stays

  EXPECT_EQ(ui.name->dataType(), FieldletWidget::Text);
  EXPECT_EQ(ui.name->caption(), "Name");
  EXPECT_EQ(ui.name->text(), "typed");
  EXPECT_EQ(ui.name->fontSize(), 12);
}

// A form whose date comes after its data type (as Designer wrote it while the field declared
// them so) shows the designed date too, not the picker's 2012-09-06. (uic sets string properties,
// the caption and text, last of all, in retranslateUi.)
TEST(DesignerFormTest, OlderFormWithTheDateAfterTheDataTypeShowsTheDate) {
  QWidget form;
  Ui::OlderForm ui;
  ui.setupUi(&form);
  FieldletWidget shown;
  shown.setDate(QDate(2024, 5, 1));
  shown.setDataType(FieldletWidget::Date);
  EXPECT_EQ(ui.field->date(), QDate(2024, 5, 1));
  EXPECT_EQ(ui.field->caption(), shown.caption());
  EXPECT_EQ(ui.gauge->value(), 40);
}

}  // namespace
}  // namespace desklets::testing
