// A QML application that uses the installed module Desklets: `qml-app`, or `qml-app --check`,
// which sets the bar out of range and in range and prints what the bar and the field show.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  // The module's folder when it is installed under a prefix other than /usr.
  engine.addImportPath(QStringLiteral(DESKLETS_QML_IMPORT_PATH));
  engine.load(QUrl::fromLocalFile(QStringLiteral(QML_APP_MAIN)));
  if (engine.rootObjects().isEmpty()) return 1;
  if (!app.arguments().contains(QStringLiteral("--check"))) return QGuiApplication::exec();

  QObject* window = engine.rootObjects().first();
  auto* bar = window->property("bar").value<QObject*>();
  auto* field = window->property("field").value<QObject*>();
  bar->setProperty("value", 500);  // refused: "无效的值", and the bar keeps 40%
  bar->setProperty("value", 75);
  field->setProperty("text", QStringLiteral("Ann"));
  std::printf("%s\n%s %s\n", qPrintable(bar->property("text").toString()),
              qPrintable(field->property("caption").toString()), qPrintable(field->property("text").toString()));
  return 0;
}
