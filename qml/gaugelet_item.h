// The progress bar as a Qt Quick item (QML type Gaugelet, through Gaugelet.qml): a back picture, a
// fill picture as wide as value / maximum of the bar, and the percentage centred over both.
//
// Its members are GaugeletWidget's, with the same rules: each set is checked against the other two
// values as they are at that moment (maximum > 0; 0 <= minimum < maximum; minimum <= value <=
// maximum); a set that breaks them brings up the message box "无效的值" (without waiting for it:
// the set returns at once), changes nothing and emits nothing. A set to the value the bar has does
// nothing. Each NOTIFY signal fires once per real change, with no argument, as Qt Quick's do.
//
// What a declaration gives is taken as a whole once the item is complete, so the order in which
// QML assigns it does not matter: `Gaugelet { maximum: 200; value: 150 }` is that bar, and a
// declared state the rules refuse is one "无效的值", with the bar left as it was made.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QString>

#include <memory>

namespace desklets::quick {

class GaugeletItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
  Q_PROPERTY(int minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
  // The percentage shown ("40%"): value / maximum, not the share of the span from minimum.
  Q_PROPERTY(QString text READ text NOTIFY textChanged)

 public:
  explicit GaugeletItem(QQuickItem* parent = nullptr);
  ~GaugeletItem() override;

  int maximum() const;  // default 100
  int minimum() const;  // default 0
  int value() const;    // default 0
  QString text() const;

  void setMaximum(int maximum);
  void setMinimum(int minimum);
  void setValue(int value);
  // Both ends at once, ordered so that any range within the rules is reached from any state.
  Q_INVOKABLE void setRange(int minimum, int maximum);

  // The properties in the form-file format of one control.
  Q_INVOKABLE QString saveState() const;
  // Restores what saveState gave; a state that no sets could reach changes nothing and gives false.
  Q_INVOKABLE bool restoreState(const QString& state);

 Q_SIGNALS:
  void maximumChanged();
  void minimumChanged();
  void valueChanged();
  void textChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void classBegin() override;
  void componentComplete() override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

}  // namespace desklets::quick
