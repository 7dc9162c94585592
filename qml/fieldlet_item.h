// The inline edit field as a Qt Quick item (QML type Fieldlet, through Fieldlet.qml): at rest a
// caption with an underline; a click, or the focus arriving, opens a text box (dataType Text) or
// a date picker (dataType Date) in its place, unless locked.
//
// Its members are FieldletWidget's, with the same rules: a set the field refuses changes nothing
// and emits nothing (the refusal goes to DeskletsHost.error), a set to the value it has does
// nothing, and each NOTIFY signal fires once per real change, whatever made it, with no argument,
// as Qt Quick's do. What a declaration gives is taken once the item is complete, in the order
// of the properties below, whatever order QML assigns it in. Its implicit size follows its font
// size and caption. QML passes no int by reference: keyPress hands an event
// whose `key` the handler may change, and what it leaves is what the text box inserts.
//
//   Fieldlet { onKeyPress: (event) => { if (event.key === 32) event.key = 95 } }   // spaces as _
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QDate>
#include <QObject>
#include <QQuickItem>
#include <QString>

#include <memory>

namespace desklets::quick {

// A character typed into the field's text box, as a UTF-16 code unit; 0 drops it, 8 is a
// backspace.
class FieldletKeyEvent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Key events come from the field")
  Q_PROPERTY(int key READ key WRITE setKey)

 public:
  explicit FieldletKeyEvent(int key) : key_(key) {}
  int key() const { return key_; }
  void setKey(int key) { key_ = key; }

 private:
  int key_;
};

class FieldletItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // In the order a form sets them: the date before the data type, which shows it; the data type
  // before the caption and text, which Text clears.
  Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
  Q_PROPERTY(DataType dataType READ dataType WRITE setDataType NOTIFY dataTypeChanged)
  Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
  Q_PROPERTY(bool locked READ isLocked WRITE setLocked NOTIFY lockedChanged)
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY backColorChanged)

 public:
  enum DataType { Text, Date };
  Q_ENUM(DataType)

  explicit FieldletItem(QQuickItem* parent = nullptr);
  ~FieldletItem() override;

  QString caption() const;    // default empty
  QString text() const;       // default empty
  int fontSize() const;       // default 9 (points)
  bool isLocked() const;      // default false
  QColor backColor() const;   // default white
  DataType dataType() const;  // default Text
  QDate date() const;         // default 2012-09-06, the date picker's own

  // At most 16384 characters (UTF-16 code units); a longer one is refused.
  void setCaption(const QString& caption);
  void setText(const QString& text);
  void setFontSize(int points);  // 1 to 2048; another size is refused
  void setLocked(bool locked);
  void setBackColor(const QColor& color);
  // Also clears the caption and text for Text, and shows the date as the caption for Date.
  void setDataType(DataType type);
  // On a Date field the caption shows the new date at once; on a Text field it is left alone.
  void setDate(const QDate& date);

  Q_INVOKABLE QString saveState() const;
  Q_INVOKABLE bool restoreState(const QString& state);

 Q_SIGNALS:
  void captionChanged();
  // Every change of the text box's text, typed or set.
  void textChanged();
  void fontSizeChanged();
  void lockedChanged();
  void backColorChanged();
  void dataTypeChanged();
  void dateChanged();
  // An open editor (the text box or the date picker) closed, by losing the focus, or Return was
  // typed into the text box (with accepted first), as TextField's.
  void editingFinished();
  // Return typed into the text box, and left so by the keyPress handlers.
  void accepted();

  void doubleClicked();
  void keyPress(desklets::quick::FieldletKeyEvent* event);
  // A key released in the text box: its key code (FieldletWidget's codes) and the Shift (1),
  // Ctrl (2) and Alt (4) bits.
  void keyUp(int keyCode, int shift);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void focusInEvent(QFocusEvent* event) override;
  void classBegin() override;
  void componentComplete() override;

 private:
  class Private;
  bool leaving_ = false;  // the item is going: the focus that falls back on it opens nothing
  std::unique_ptr<Private> d;
};

}  // namespace desklets::quick
