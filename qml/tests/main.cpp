// The runner of the QML module's TestCase files: the module is found in the build's QML folder.
#include <QtQuickTest/quicktest.h>
#include <QQmlEngine>

class Setup : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral(DESKLETS_QML_DIR)); }
};

QUICK_TEST_MAIN_WITH_SETUP(desklets_quick, Setup)

#include "main.moc"
