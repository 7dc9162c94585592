// Desklets widgets: the progress bar Gaugelet and the inline edit field Fieldlet as Qt widgets.
//
// Each widget holds one control on the Qt host and shows it. `new GaugeletWidget(parent)` works
// in any layout; the widget's properties are the control's, with Qt types and NOTIFY signals
// that fire from the control's own change notices, after the call that changed them returns.
// Message boxes, DoEvents and the errors of event handlers go through a Host, whose hooks an
// application can replace; widgets made without one share Host::defaultHost().
//
//   auto* bar = new desklets::GaugeletWidget(this);
//   bar->setValue(40);                       // shows 40%
//   connect(bar, &desklets::GaugeletWidget::valueChanged, this, &Window::onProgress);
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include <desklets/export.h>

class QLocale;
class QMessageBox;

namespace desklets {

// The container services of the controls on widgets. A host must outlive the widgets made on it.
class DESKLETS_EXPORT Host {
 public:
  // Real message boxes, Qt's event processing, warnings for errors, the system locale.
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host of widgets made without one; it lives until the program ends.
  static Host& defaultHost();

  // Shows a message box the control asked for and returns what QMessageBox::exec() would. The
  // default runs it modally; tests and tools replace it to answer without blocking. An empty
  // handler restores the default.
  using MessageBoxHandler = std::function<int(QMessageBox& box)>;
  void setMessageBoxHandler(MessageBoxHandler handler);

  // Replaces DoEvents (by default: process pending events, then repaint the shown windows).
  void setDoEventsHandler(std::function<void()> handler);

  // An error that a control's event handler or a property set ended with: the widget, the routine
  // ("Txt_KeyPress", "setFontSize"), the run-time error number and its description. The default
  // prints a warning. An empty handler restores the default.
  using ErrorHandler =
      std::function<void(QWidget* widget, const QString& where, int number, const QString& description)>;
  void setErrorHandler(ErrorHandler handler);

  // The locale of the controls' number and date texts (default QLocale::system()).
  void setLocale(const QLocale& locale);

  // Today's date, which the edit field takes when a saved state holds no date (default: the
  // system clock). An empty
  // function restores the default.
  void setToday(std::function<QDate()> today);

 private:
  friend struct HostAccess;
  struct Private;
  std::unique_ptr<Private> d;
};

// The progress bar: a back picture, a fill picture as wide as value / maximum of the bar, and the
// percentage centred over both. A value that breaks the range rules (maximum > 0,
// 0 <= minimum < maximum, minimum <= value <= maximum, each checked against the other two as they
// are) is refused: the host shows the message box "无效的值", the value stays, no signal fires.
class DESKLETS_EXPORT GaugeletWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
  Q_PROPERTY(int minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)

 public:
  explicit GaugeletWidget(QWidget* parent = nullptr);
  explicit GaugeletWidget(Host& host, QWidget* parent = nullptr);
  ~GaugeletWidget() override;

  int maximum() const;  // default 100
  int minimum() const;  // default 0
  int value() const;    // default 0
  // The percentage shown ("40%"): value / maximum, not the share of the span from minimum.
  QString text() const;

  // The properties in the form-file format of one control, for QSettings or an own file.
  QByteArray saveState() const;
  // Restores what saveState gave. A state that is malformed or of another control changes
  // nothing and returns false, with the reason in `error` when given.
  bool restoreState(const QByteArray& state, QString* error = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public Q_SLOTS:
  void setMaximum(int maximum);
  void setMinimum(int minimum);
  void setValue(int value);

 Q_SIGNALS:
  void maximumChanged(int maximum);
  void minimumChanged(int minimum);
  void valueChanged(int value);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

// The inline edit field: at rest a caption with an underline; a click, or the focus arriving,
// opens a text box (dataType Text) or a date picker (dataType Date) in its place, unless locked.
class DESKLETS_EXPORT FieldletWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
  Q_PROPERTY(bool locked READ isLocked WRITE setLocked NOTIFY lockedChanged)
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY backColorChanged)
  Q_PROPERTY(DataType dataType READ dataType WRITE setDataType NOTIFY dataTypeChanged)
  Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)

 public:
  enum DataType { Text, Date };
  Q_ENUM(DataType)

  explicit FieldletWidget(QWidget* parent = nullptr);
  explicit FieldletWidget(Host& host, QWidget* parent = nullptr);
  ~FieldletWidget() override;

  QString caption() const;  // default empty
  QString text() const;     // default empty
  int fontSize() const;     // default 9 (points)
  bool isLocked() const;    // default false
  QColor backColor() const; // default white
  DataType dataType() const;  // default Text
  QDate date() const;       // default 2012-09-06, the date picker's own

  // The properties in the form-file format of one control, for QSettings or an own file.
  QByteArray saveState() const;
  // Restores what saveState gave. A state that is malformed, of another control or with a value
  // the field refuses changes nothing and returns false, with the reason in `error` when given.
  bool restoreState(const QByteArray& state, QString* error = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public Q_SLOTS:
  void setCaption(const QString& caption);
  void setText(const QString& text);
  void setFontSize(int points);
  void setLocked(bool locked);
  void setBackColor(const QColor& color);
  // Also clears the caption and text for Text, and shows the date as the caption for Date.
  void setDataType(DataType type);
  // The caption keeps showing the old date until the next setDataType(Date) or calendar close.
  void setDate(const QDate& date);

 Q_SIGNALS:
  void captionChanged(const QString& caption);
  // Every change of the text box's text, typed or set.
  void textChanged();
  void fontSizeChanged(int points);
  void lockedChanged(bool locked);
  void backColorChanged(const QColor& color);
  void dataTypeChanged(desklets::FieldletWidget::DataType type);
  void dateChanged(const QDate& date);

  void doubleClicked();
  // A character typed into the text box, as a UTF-16 code unit. Connect directly: what the
  // handler leaves in `key` is what the text box inserts (0 nothing, 8 a backspace).
  void keyPress(int& key);
  // A key released in the text box: its key code and the Shift (1), Ctrl (2) and Alt (4) bits.
  void keyUp(int keyCode, int shift);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

}  // namespace desklets
