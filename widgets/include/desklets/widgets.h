// Desklets widgets: the progress bar Gaugelet and the inline edit field Fieldlet as Qt widgets.
//
// Each widget holds one control on the Qt host and shows it. `new GaugeletWidget(parent)` works
// in any layout; the widget's properties are the control's, with Qt types and NOTIFY signals
// that fire from the control's own change notices, after the call that changed them returns.
// Message boxes, DoEvents and the errors of event handlers go through a Host, whose hooks an
// application can replace; widgets made without one share Host::defaultHost().
//
// Rules both widgets keep:
//   - A set the widget refuses changes nothing and fires no signal. The bar's range refusals show
//     the message box "无效的值"; every other refusal (a font size the field cannot take, a date
//     out of range, a caption or text over 16384 characters) goes to the host's error hook.
//   - A NOTIFY signal fires once for each change of its property, whatever made it: a set,
//     the user, restoreState.
//   - Setters and restoreState belong to the widget's thread. Called from another thread they
//     change nothing and print a warning that names the widget and the setter.
//   - A widget deleted during its own set (by a DoEvents handler that runs the event queue) is
//     not touched again by that set.
//   - A disabled widget (QWidget::setEnabled(false)) takes no input and is drawn disabled.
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

  // DoEvents, which the bar calls at the end of every accepted set. By default it repaints the
  // widget being set, at once (as QProgressBar's repaint() does), and runs nothing from the event
  // queue, so no queued call comes back into the widget, or deletes it, during its own set. A
  // handler replaces that; one that wants the queue run (a busy loop that keeps the window
  // responsive) calls QCoreApplication::processEvents() itself. An empty handler restores the
  // default.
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
// percentage centred over both.
//
// The range rules, each set checked against the other two values as they are at that moment:
//   - maximum > 0;
//   - 0 <= minimum < maximum;
//   - minimum <= value <= maximum.
// A set that breaks them is refused: the host shows the message box "无效的值", nothing changes
// and no signal fires. Lowering the maximum below the value, or raising the minimum above it, is
// accepted, and the value is not adjusted: the bar then reads above 100%, or its value lies below
// its minimum. setRange() reaches any valid range from any state in one call.
//
// The percentage and the fill follow value / maximum, not the share of the span from minimum.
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
  // Restores what saveState gave: every state that accepted sets can reach, a value above the
  // maximum and a minimum above the value among them. A state that is malformed, of another
  // control, or that no sets could reach (maximum below 1, minimum or value below 0, a value
  // that is not a whole 32-bit number) changes nothing and returns false, with the reason in
  // `error` when given.
  bool restoreState(const QByteArray& state, QString* error = nullptr);

  // Sized from the font, as QProgressBar's: wide enough for a few words, one line of text high.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public Q_SLOTS:
  void setMaximum(int maximum);
  void setMinimum(int minimum);
  void setValue(int value);
  // Both ends at once, the sets ordered so that any range within the rules (0 <= minimum <
  // maximum) is reached from any state; the value stays as it is. A range that breaks the rules
  // shows the message box once and changes nothing.
  void setRange(int minimum, int maximum);

 Q_SIGNALS:
  void maximumChanged(int maximum);
  void minimumChanged(int minimum);
  void valueChanged(int value);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

// The inline edit field: at rest a caption with an underline; a click, or the focus arriving,
// opens a text box (dataType Text) or a date picker (dataType Date) in its place, unless locked.
// A field of dataType Text builds no date picker, nor its calendar, until it needs one.
class DESKLETS_EXPORT FieldletWidget : public QWidget {
  Q_OBJECT
  // In the order Designer writes them and uic applies them: the date before the data type, which
  // shows it; the data type before the caption and text, which Text clears.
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

  explicit FieldletWidget(QWidget* parent = nullptr);
  explicit FieldletWidget(Host& host, QWidget* parent = nullptr);
  ~FieldletWidget() override;

  QString caption() const;    // default empty
  QString text() const;       // default empty
  int fontSize() const;       // default 9 (points)
  bool isLocked() const;      // default false
  QColor backColor() const;   // default white
  DataType dataType() const;  // default Text
  QDate date() const;         // default 2012-09-06, the date picker's own

  // The properties in the form-file format of one control, for QSettings or an own file. Empty
  // only when the field could not be saved, which the host's error hook is told with the cause.
  QByteArray saveState() const;
  // Restores what saveState gave. A state that is malformed, of another control or with a value
  // the field refuses changes nothing and returns false, with the reason in `error` when given.
  bool restoreState(const QByteArray& state, QString* error = nullptr);

  // As QLineEdit's, in the field's font at its size: seventeen characters wide, or the caption's
  // width where that is wider; one line high.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public Q_SLOTS:
  // At most 16384 characters (UTF-16 code units), the longest string a saved state holds; a
  // longer one is refused. The text box takes no more than that from typing or pasting either.
  void setCaption(const QString& caption);
  void setText(const QString& text);
  void setFontSize(int points);  // 1 to 2048; another size is refused
  void setLocked(bool locked);
  void setBackColor(const QColor& color);
  // Also clears the caption and text for Text, and shows the date as the caption for Date.
  void setDataType(DataType type);
  // On a Date field the caption shows the new date at once; on a Text field it is left alone.
  void setDate(const QDate& date);

 Q_SIGNALS:
  void captionChanged(const QString& caption);
  // Every change of the text box's text, typed or set, with the new text.
  void textChanged(const QString& text);
  void fontSizeChanged(int points);
  void lockedChanged(bool locked);
  void backColorChanged(const QColor& color);
  void dataTypeChanged(desklets::FieldletWidget::DataType type);
  // Every change of date(): picked in the calendar, typed into the open picker, set, restored.
  void dateChanged(const QDate& date);
  // An open editor (the text box or the date picker) closed, by losing the focus.
  void editingFinished();

  void doubleClicked();
  // A character typed into the text box, as a UTF-16 code unit. Connect directly: what the
  // handler leaves in `key` is what the text box inserts (0 nothing, 8 a backspace).
  void keyPress(int& key);
  // A key released in the text box: its key code and the Shift (1), Ctrl (2) and Alt (4) bits.
  // Key codes are the Windows virtual-key codes: letters and digits their upper-case character
  // ('A' to 'Z', '0' to '9'), F1 to F24 112 to 135, Backspace 8, Tab 9, Return and Enter 13,
  // Shift 16, Ctrl 17, Alt 18, Pause 19, Caps Lock 20, Escape 27, Space 32, Page Up 33, Page
  // Down 34, End 35, Home 36, Left 37, Up 38, Right 39, Down 40, Insert 45, Delete 46, '=' 187,
  // ',' 188, '-' 189, '.' 190, '/' 191. Other keys are not reported.
  void keyUp(int keyCode, int shift);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

// The QWidget that shows one of a bar's or a field's constituents, found by the name its control
// gives it ("Label1", "Txt"), for tests and tools that reach inside. The constituents that only
// draw (pictures, captions, lines) have no widget: the bar or field draws them itself. Asked for
// here, such a constituent gets a QWidget of its own, named as it is, and so does every one drawn
// above it, to keep their order; they look and behave the same, and cost memory from then on.
// Null for a widget that is not a bar or a field, or a name that none of its constituents has.
DESKLETS_EXPORT QWidget* constituentWidget(QWidget& widget, const QString& name);

}  // namespace desklets
