/*
 * Builds the Qt widgets behind a control's constituents and keeps their design-time state. Each
 * QtConstituent subclass creates its widget as a child of the owning QtControl, adopts it, and
 * then applies the design's settings. A subclass handles its own setting names and passes the rest
 * to the base for position, size, visibility and tab index. Widgets report user actions back
 * through the owner's Fire by constituent name. Colours are palette roles for system colours or
 * packed RGB otherwise, and fonts come from a small shared cache keyed by description.
 */
#include "host/qt/constituents.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "host/qt/qt_control.h"
#include "platform/classinfo.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace host::qt {

using platform::Variant;

namespace {

// System colours (0x80000000 | index) and the palette roles that stand for them.
struct SystemColour {
  std::uint32_t value;
  QPalette::ColorRole role;
};
// Looked up by exact value. A flagged value missing here falls back to the Window role in ColorOf
// and to no role in RoleOf.
constexpr std::array<SystemColour, 7> kSystemColours = {{
    {0x80000005, QPalette::Base},        // window background
    {0x80000006, QPalette::Shadow},      // window frame
    {0x80000008, QPalette::Text},        // window text
    {0x8000000D, QPalette::Highlight},   // highlight
    {0x8000000E, QPalette::HighlightedText},
    {0x8000000F, QPalette::Button},      // button face
    {0x80000012, QPalette::ButtonText},  // button text
}};
constexpr std::uint32_t kSystemColourFlag = 0x80000000;

// Defaults of the stock controls, as colour values.
constexpr std::int32_t kLabelForeColor = static_cast<std::int32_t>(0x80000012);
// With the label's default fore colour, both defaults are system colours, so a stock label takes
// the role-only path in Repaint.
constexpr std::int32_t kLabelBackColor = static_cast<std::int32_t>(0x8000000F);
constexpr std::int32_t kTextBoxBackColor = static_cast<std::int32_t>(0x80000005);
constexpr std::int32_t kLineColor = static_cast<std::int32_t>(0x80000008);

// Bits of the Shift argument of the key events.
constexpr std::int16_t kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// Key codes of the keys that are not letters or digits (those are their upper-case character).
struct KeyCode {
  int qtKey;
  std::int16_t code;
};
// Searched only after letters, digits and function keys. Both Return and Enter give 13, and a key
// absent here gives 0.
constexpr std::array<KeyCode, 26> kKeyCodes = {{
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},     {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},   {Qt::Key_Minus, 189},  {Qt::Key_Comma, 188},  {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},   {Qt::Key_Equal, 187},
}};
constexpr int kFirstFunctionKeyCode = 112;  // F1

constexpr char16_t kBackspace = 8;
constexpr char16_t kFirstPrintable = 32;

// Letters and digits pass through because Qt's key values for them equal their upper-case
// character codes. F1 to F24 count up from 112, so F3 gives 114. A result of 0 means no KeyDown or
// KeyUp is fired for the key.
std::int16_t KeyCodeOf(const QKeyEvent& e) {
  const int key = e.key();
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::int16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::int16_t>(kFirstFunctionKeyCode + (key - Qt::Key_F1));
  for (const auto& k : kKeyCodes)
    if (k.qtKey == key) return k.code;
  return 0;
}

// Combines Qt modifiers into the Shift bits, so Shift+Alt gives 1|4 = 5. Other modifiers, such as
// Meta, are ignored.
std::int16_t ShiftOf(Qt::KeyboardModifiers m) {
  std::int16_t shift = 0;
  if (m & Qt::ShiftModifier) shift |= kShiftMask;
  if (m & Qt::ControlModifier) shift |= kCtrlMask;
  if (m & Qt::AltModifier) shift |= kAltMask;
  return shift;
}

// A 16-bit key argument as a handler left it; it may have stored another numeric type.
std::int16_t KeyArgument(const Variant& v) {
  const std::int32_t k = platform::ToLong(v);
  if (k < -32768 || k > 32767) platform::Raise(platform::kOverflow, "Key argument out of range");
  return static_cast<std::int16_t>(k);
}

// Converts design values without a locale, unlike the member access further down, which uses the
// owner's locale.
float Twips(const Variant& v) { return static_cast<float>(platform::ToDouble(v)); }

// Any value that is not a StdFont object raises type mismatch.
FontDesc FontOf(const Variant& v) {
  auto font = std::dynamic_pointer_cast<StdFont>(v.AsObject());
  if (!font) platform::Raise(platform::kTypeMismatch, "A font setting needs a font object");
  return font->desc();
}

QString Q(const BStr& s) { return QString::fromStdU16String(s); }

bool FromOutside(Qt::FocusReason reason) {
  // The window losing activation or a pop-up opening does not move the focus within the form.
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// ---- widgets ----

class LabelWidget : public QLabel {
 public:
  // Created as a child of the owner widget, so Qt deletes it with the control; name_ is the
  // constituent name passed to Fire.
  LabelWidget(QtControl& owner, std::string name) : QLabel(&owner), owner_(owner), name_(std::move(name)) {}

 protected:
  // Remembers only a left-button press, so a release counts as a click only when the same gesture
  // began on the label.
  void mousePressEvent(QMouseEvent* e) override {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    // The exchange clears the flag on every release. A click needs a left release inside the
    // label's rect, so dragging off before releasing fires nothing.
    if (std::exchange(pressed_, false) && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      owner_.Fire(name_, "Click");
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) owner_.Fire(name_, "DblClick");
  }

 private:
  QtControl& owner_;
  std::string name_;
  bool pressed_ = false;
};

class EditWidget : public QLineEdit {
 public:
  EditWidget(QtControl& owner, std::string name) : QLineEdit(&owner), owner_(owner), name_(std::move(name)) {
    // Every text change fires Change, whether it comes from typing or from code. QtTextBox blocks
    // the signals while the design text is set.
    connect(this, &QLineEdit::textChanged, this, [this] { owner_.Fire(name_, "Change"); });
  }

 protected:
  // KeyDown, then KeyPress with the character, which the handlers may change (0 drops the
  // key), then the line edit acts on the character they left.
  void keyPressEvent(QKeyEvent* e) override {
    // KeyDown fires only for keys with a code; a key with no code gets no KeyDown but may still
    // reach KeyPress through its text.
    const std::int16_t code = KeyCodeOf(*e);
    if (code != 0) {
      Variant keyCode = Variant::Integer(code), shift = Variant::Integer(ShiftOf(e->modifiers()));
      Variant* const down[] = {&keyCode, &shift};
      owner_.Fire(name_, "KeyDown", down);
    }
    const QString text = e->text();
    // Keys with no text, such as arrows, or with more than one character skip KeyPress and reach
    // the line edit unchanged.
    if (text.size() != 1) {
      QLineEdit::keyPressEvent(e);
      return;
    }
    const char16_t typed = text[0].unicode();
    Variant keyAscii = Variant::Integer(static_cast<std::int16_t>(typed));
    Variant* const press[] = {&keyAscii};
    owner_.Fire(name_, "KeyPress", press);
    char16_t left = typed;
    try {
      // Reads back what the handlers left; the 16 bits are taken as one UTF-16 unit, so -1 becomes
      // 0xFFFF.
      left = static_cast<char16_t>(static_cast<std::uint16_t>(KeyArgument(keyAscii)));
    } catch (const platform::RuntimeError& error) {
      // A bad value is reported to the host under the constituent's KeyPress handler name, and the
      // key is dropped as if the handler had set 0.
      owner_.host().onError(owner_, name_ + "_KeyPress", error);
      left = 0;
    }
    // Accepted here so a dropped or replaced key does not propagate to the owner widget.
    e->accept();
    if (left == typed) {
      QLineEdit::keyPressEvent(e);
    } else if (left != 0 && !isReadOnly()) {
      if (left == kBackspace) backspace();
      else if (left >= kFirstPrintable) insert(QString(QChar(left)));
    }
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    QLineEdit::keyReleaseEvent(e);
    const std::int16_t code = KeyCodeOf(*e);
    // Auto-repeat releases are skipped so a held key gives one KeyUp, while each repeat still
    // fires KeyDown and KeyPress.
    if (e->isAutoRepeat() || code == 0) return;
    Variant keyCode = Variant::Integer(code), shift = Variant::Integer(ShiftOf(e->modifiers()));
    Variant* const up[] = {&keyCode, &shift};
    owner_.Fire(name_, "KeyUp", up);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    owner_.Fire(name_, "DblClick");
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Losing the focus to another window or to a pop-up keeps it within the form, so no LostFocus
    // fires then.
    if (FromOutside(e->reason())) owner_.Fire(name_, "LostFocus");
  }

 private:
  QtControl& owner_;
  std::string name_;
};

class LineWidget : public QWidget {
 public:
  LineWidget(QtControl& owner, const QtLine& line) : QWidget(&owner), owner_(owner), line_(line) {
    // Mouse events pass through to the widgets below, since QtLine::Place makes this widget cover
    // the whole control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Line ends are twips in the control's coordinates. With 15 twips per pixel, (1500, 300) maps
    // to pixel (100, 20), rounded to the nearest pixel.
    const double tpp = owner_.twipsPerPixel();
    auto at = [tpp](float x, float y) {
      return QPoint(static_cast<int>(std::lround(x / tpp)), static_cast<int>(std::lround(y / tpp)));
    };
    QPainter painter(this);
    // Pen width 0 is Qt's cosmetic one-pixel pen, in the line's default colour taken from the
    // palette.
    painter.setPen(QPen(ColorOf(kLineColor, palette()), 0));
    painter.drawLine(at(line_.x1, line_.y1), at(line_.x2, line_.y2));
  }

 private:
  QtControl& owner_;
  // Refers to the QtLine that created the widget, so each paint reads its current ends; the widget
  // relies on that line staying alive.
  const QtLine& line_;
};

}  // namespace

// Only the seven listed system colours map to a role. Ordinary RGB and unlisted system values give
// none, and Repaint then builds a palette.
std::optional<QPalette::ColorRole> RoleOf(std::int32_t colour) {
  for (const auto& s : kSystemColours)
    if (s.value == static_cast<std::uint32_t>(colour)) return s.role;
  return std::nullopt;
}

// A flagged value uses its palette role, or Window when it is unlisted. Otherwise the low byte is
// red, the next green and the third blue, so 0x0000FF00 gives (0, 255, 0) and the top byte is
// ignored.
QColor ColorOf(std::int32_t colour, const QPalette& palette) {
  const auto value = static_cast<std::uint32_t>(colour);
  if ((value & kSystemColourFlag) != 0) {
    for (const auto& s : kSystemColours)
      if (s.value == value) return palette.color(s.role);
    return palette.color(QPalette::Window);
  }
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

namespace {
// A function-local static, so the cache is built on first use; ForgetFonts clears it through Qt's
// post routine.
std::vector<std::pair<FontDesc, QFont>>& KeptFonts() {
  static std::vector<std::pair<FontDesc, QFont>> kept;
  return kept;
}
void ForgetFonts() { KeptFonts().clear(); }
}  // namespace

// Fonts of the same description share one QFont, and with it its private data: every field on a
// form has the same few fonts. Kept small, used on the GUI thread only, as QFont is, and let go
// of when the application ends, before Qt's fonts are.
QFont FontFrom(const FontDesc& desc) {
  // A lookup scans at most 32 entries. On reaching 32 the whole cache is dropped rather than one
  // entry; fonts already handed out are returned by value and stay usable.
  constexpr std::size_t kKeptFonts = 32;
  auto& kept = KeptFonts();
  for (const auto& [d, font] : kept)
    if (d == desc) return font;
  // Runs only while the cache is empty, which is once in normal use, since the clear at 32 comes
  // after this check and the cache refills at once.
  if (kept.empty()) qAddPostRoutine(ForgetFonts);
  if (kept.size() == kKeptFonts) kept.clear();
  QFont font;
  // An empty name leaves Qt's default family.
  if (!desc.name.empty()) font.setFamilies({Q(desc.name)});
  font.setPointSizeF(desc.size);
  // Weights outside 1 to 1000, Qt's weight range, are clamped, so 0 becomes 1.
  font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(desc.weight, 1, 1000)));
  font.setItalic(desc.italic);
  font.setUnderline(desc.underline);
  font.setStrikeOut(desc.strikethrough);
  kept.emplace_back(desc, font);
  return font;
}

// ---- QtConstituent ----

QtConstituent::QtConstituent(QtControl& owner, const ConstituentDesign& design)
    : owner_(owner), name_(design.name), kind_(design.kind) {}

// Must run before ApplyDesign and SetVisible, which use widget_ without checking it.
void QtConstituent::Adopt(QWidget* widget) {
  widget_ = widget;
  widget->setObjectName(QString::fromStdString(name_));
}

// Settings apply in design order, then visibility and geometry are applied once from their final
// values, so the order of Left, Width and Visible in the design does not matter. An unknown name
// raises not-supported, naming the setting and the constituent.
void QtConstituent::ApplyDesign(const ConstituentDesign& design) {
  for (const auto& s : design.settings)
    if (!ApplySetting(s))
      platform::Raise(platform::kNotSupported, "Design-time setting " + s.name + " is unknown to " + name_);
  widget_->setVisible(visible_);
  Place();
}

// Returns false for names it does not know, so each subclass tries its own names first and defers
// the rest here.
bool QtConstituent::ApplySetting(const Setting& s) {
  if (s.name == "Left") left_ = Twips(s.value);
  else if (s.name == "Top") top_ = Twips(s.value);
  else if (s.name == "Width") width_ = Twips(s.value);
  else if (s.name == "Height") height_ = Twips(s.value);
  else if (s.name == "Visible") visible_ = platform::ToBoolean(s.value) != 0;
  else if (s.name == "TabIndex") tabIndex_ = static_cast<std::int16_t>(platform::ToLong(s.value));
  else return false;
  return true;
}

void QtConstituent::Place() {
  if (widget_) widget_->setGeometry(owner_.ToPixels(left_, top_, width_, height_));
}

// Realizes only when showing; the flag is kept even while there is no widget.
void QtConstituent::SetVisible(bool value) {
  visible_ = value;
  if (value) Realize();
  if (widget_) widget_->setVisible(value);
}

// Raises invalid call for a hidden constituent before touching the widget. OtherFocusReason counts
// as a real move for FromOutside.
void QtConstituent::TakeFocus() {
  if (!visible_)
    platform::Raise(platform::kInvalidCall,
                    "Invalid procedure call or argument: a hidden control cannot take the focus");
  Realize();
  widget_->setFocus(Qt::OtherFocusReason);
}

// ---- QtLabel ----

QtLabel::QtLabel(QtControl& owner, const ConstituentDesign& design)
    : QtConstituent(owner, design), foreColor_(kLabelForeColor), backColor_(kLabelBackColor) {
  // The widget must exist before ApplyDesign, because the Caption setting writes to label_.
  label_ = new LabelWidget(owner, design.name);
  Adopt(label_);
  ApplyDesign(design);
  // Runs after the settings, so colours, back style, alignment and font are applied once from
  // their final values.
  Repaint();
}

// The caption goes straight to the widget; colours, style, alignment and font are only stored
// until Repaint.
bool QtLabel::ApplySetting(const Setting& s) {
  if (s.name == "Caption") label_->setText(Q(platform::ToString(s.value)));
  else if (s.name == "ForeColor") foreColor_ = platform::ToLong(s.value);
  else if (s.name == "BackColor") backColor_ = platform::ToLong(s.value);
  else if (s.name == "BackStyle") backStyle_ = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Alignment") alignment_ = static_cast<std::int16_t>(platform::ToLong(s.value));
  else if (s.name == "Font") font_ = FontOf(s.value);
  else return QtConstituent::ApplySetting(s);
  return true;
}

void QtLabel::Repaint() {
  // System colours are the palette's roles, which need no palette of the label's own (a palette
  // costs each label some memory). Other colours are those of an enabled label; a disabled one
  // keeps the palette's, and looks disabled.
  const auto foreRole = RoleOf(foreColor_), backRole = RoleOf(backColor_);
  // Both colours must be system colours for the role-only path; a single RGB colour puts both into
  // a palette copy.
  if (foreRole && backRole) {
    label_->setForegroundRole(*foreRole);
    label_->setBackgroundRole(*backRole);
  } else {
    QPalette palette = owner_.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::WindowText, ColorOf(foreColor_, owner_.palette()));
      palette.setColor(group, QPalette::Window, ColorOf(backColor_, owner_.palette()));
    }
    label_->setForegroundRole(QPalette::WindowText);
    label_->setBackgroundRole(QPalette::Window);
    label_->setPalette(palette);
  }
  // A transparent label paints no background, so the constituents below it show through.
  label_->setAutoFillBackground(backStyle_ != 0);
  // Alignment 1 is right, 2 is centred and any other value is left; the text always sits at the
  // top.
  const Qt::Alignment horizontal = alignment_ == 2   ? Qt::AlignHCenter
                                   : alignment_ == 1 ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  label_->setAlignment(horizontal | Qt::AlignTop);
  label_->setFont(FontFrom(font_));
}

BStr QtLabel::Caption() { return label_->text().toStdU16String(); }
void QtLabel::Caption(const BStr& value) { label_->setText(Q(value)); }
float QtLabel::Height() { return height_; }
// Setting a size only moves the widget; the values are twips, converted to pixels in Place.
void QtLabel::Height(float value) {
  height_ = value;
  Place();
}
void QtLabel::Width(float value) {
  width_ = value;
  Place();
}
// The negated test also rejects NaN, while zero and negatives raise invalid property value.
void QtLabel::FontSize(float value) {
  if (!(value > 0)) platform::Raise(platform::kInvalidPropertyValue);
  font_.size = value;
  Repaint();
}
void QtLabel::BackColor(std::int32_t value) {
  backColor_ = value;
  Repaint();
}
// Arguments count positionally: width applies only with top, and height only with both, so Move(l,
// nullopt, w) changes left alone.
void QtLabel::Move(float l, std::optional<float> t, std::optional<float> w, std::optional<float> h) {
  left_ = l;
  if (t) top_ = *t;
  if (t && w) width_ = *w;
  if (t && w && h) height_ = *h;
  Place();
}

// ---- QtTextBox ----

QtTextBox::QtTextBox(QtControl& owner, const ConstituentDesign& design)
    : QtConstituent(owner, design), backColor_(kTextBoxBackColor) {
  edit_ = new EditWidget(owner, design.name);
  // Drawn in place over its label, as one line of text; a frame would not fit a line's height.
  edit_->setFrame(false);
  Adopt(edit_);
  // Design-time text is not a change the control should hear of.
  const QSignalBlocker quiet(edit_);
  ApplyDesign(design);
  // A palette of its own only when the colour differs: each one costs a widget some memory.
  const QColor base = ColorOf(backColor_, owner_.palette());
  if (edit_->palette().color(QPalette::Base) != base) {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, base);
    edit_->setPalette(palette);
  }
  edit_->setFont(FontFrom(font_));
}

// Text and Locked act on the widget at once; BackColor and Font are stored and applied after
// ApplyDesign in the constructor.
bool QtTextBox::ApplySetting(const Setting& s) {
  if (s.name == "Text") edit_->setText(Q(platform::ToString(s.value)));
  else if (s.name == "Locked") edit_->setReadOnly(platform::ToBoolean(s.value) != 0);
  else if (s.name == "BackColor") backColor_ = platform::ToLong(s.value);
  else if (s.name == "Font") font_ = FontOf(s.value);
  else return QtConstituent::ApplySetting(s);
  return true;
}

BStr QtTextBox::Text() { return edit_->text().toStdU16String(); }
void QtTextBox::Text(const BStr& value) { edit_->setText(Q(value)); }  // Change comes from Qt
std::int16_t QtTextBox::Locked() { return platform::Bool16(edit_->isReadOnly()); }
void QtTextBox::Locked(std::int16_t value) { edit_->setReadOnly(value != 0); }
std::int32_t QtTextBox::BackColor() { return backColor_; }
// Unlike the constructor, this always gives the edit a palette of its own, even for the default
// colour.
void QtTextBox::BackColor(std::int32_t value) {
  backColor_ = value;
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, ColorOf(value, owner_.palette()));
  edit_->setPalette(palette);
}
float QtTextBox::FontSize() { return font_.size; }
// Same rule as the label's: zero, negatives and NaN raise, and the font comes from the shared
// cache.
void QtTextBox::FontSize(float value) {
  if (!(value > 0)) platform::Raise(platform::kInvalidPropertyValue);
  font_.size = value;
  edit_->setFont(FontFrom(font_));
}
float QtTextBox::Width() { return width_; }
void QtTextBox::Width(float value) {
  width_ = value;
  Place();
}
float QtTextBox::Height() { return height_; }
void QtTextBox::Height(float value) {
  height_ = value;
  Place();
}
// Any nonzero value shows the box, so both -1 and 1 do.
void QtTextBox::Visible(std::int16_t value) { SetVisible(value != 0); }
void QtTextBox::SetFocus() { TakeFocus(); }
// Only left and top; width and height keep their values.
void QtTextBox::Move(float l, std::optional<float> t) {
  left_ = l;
  if (t) top_ = *t;
  Place();
}

// ---- QtLine ----

QtLine::QtLine(QtControl& owner, const ConstituentDesign& design) : QtConstituent(owner, design) {
  // The widget holds a reference to this line, so each paint reads the ends as they are now.
  Adopt(new LineWidget(owner, *this));
  ApplyDesign(design);
}

// Ends are stored in twips. The base still takes Left, Top, Width, Height, Visible and TabIndex,
// but this Place does not use the stored frame.
bool QtLine::ApplySetting(const Setting& s) {
  if (s.name == "X1") x1 = Twips(s.value);
  else if (s.name == "Y1") y1 = Twips(s.value);
  else if (s.name == "X2") x2 = Twips(s.value);
  else if (s.name == "Y2") y2 = Twips(s.value);
  else return QtConstituent::ApplySetting(s);
  return true;
}

// Covers the whole control rather than a box of its own, since the ends are in control
// coordinates, and asks for a repaint so a moved end is redrawn.
void QtLine::Place() {
  if (widget() == nullptr) return;
  widget()->setGeometry(owner_.rect());
  widget()->update();
}

// Each end setter redraws at once through Place.
void QtLine::X1(float value) { x1 = value; Place(); }
void QtLine::Y1(float value) { y1 = value; Place(); }
void QtLine::X2(float value) { x2 = value; Place(); }
void QtLine::Y2(float value) { y2 = value; Place(); }

// ---- QtObject ----

QtObject::QtObject(QtControl& owner, const ConstituentDesign& design)
    : QtConstituent(owner, design), progId_(design.progId) {}

// Names unknown to the wrapper go to ApplyOwnSetting, which an object class may override; by
// default it still raises not-supported. The constituent is realized before it is shown.
void QtObject::ApplyDesignSettings(const ConstituentDesign& design) {
  for (const auto& s : design.settings)
    if (!ApplySetting(s)) ApplyOwnSetting(s);
  if (visible()) Realize();
  if (widget() != nullptr) widget()->setVisible(visible());
  Place();
}

void QtObject::ApplyOwnSetting(const Setting& s) {
  platform::Raise(platform::kNotSupported, "Design-time setting " + s.name + " is unknown to " + name());
}

// Wrapper members come first, then the object's own through GetOwn; sizes are twips, returned as
// Single.
Variant QtObject::Get(std::string_view member) {
  using platform::SameName;
  if (SameName(member, "Left")) return Variant::Single(left_);
  if (SameName(member, "Top")) return Variant::Single(top_);
  if (SameName(member, "Width")) return Variant::Single(width_);
  if (SameName(member, "Height")) return Variant::Single(height_);
  if (SameName(member, "Visible")) return Variant::Boolean(visible());
  return GetOwn(member);
}

// Only Visible and Width are wrapper assignments; other names, Left, Top and Height among them,
// reach LetOwn. Values convert with the owner's locale.
void QtObject::Let(std::string_view member, const Variant& value) {
  using platform::SameName;
  const auto& locale = owner_.Locale();
  if (SameName(member, "Visible")) {
    SetVisible(platform::ToBoolean(value, locale) != 0);
  } else if (SameName(member, "Width")) {
    width_ = static_cast<float>(platform::ToDouble(value, locale));
    Place();
  } else {
    LetOwn(member, value);
  }
}

// Takes one to four positional arguments, and a missing one keeps its field, so Move(0) moves only
// left. A conversion error raises before any field changes.
Variant QtObject::Call(std::string_view member, std::span<const Variant> args) {
  using platform::SameName;
  if (SameName(member, "Move")) {
    if (args.empty() || args.size() > 4)
      platform::Raise(platform::kInvalidCall, "Move takes Left and up to three more arguments");
    float moved[4] = {left_, top_, width_, height_};
    for (std::size_t i = 0; i < args.size(); ++i)
      if (!args[i].IsMissing()) moved[i] = static_cast<float>(platform::ToDouble(args[i], owner_.Locale()));
    left_ = moved[0];
    top_ = moved[1];
    width_ = moved[2];
    height_ = moved[3];
    Place();
    return {};
  }
  if (SameName(member, "SetFocus")) {
    if (!args.empty()) platform::Raise(platform::kInvalidCall, "SetFocus takes no arguments");
    TakeFocus();
    return {};
  }
  return CallOwn(member, args);
}

// The defaults know no members of their own and raise no-such-member naming the ProgID and the
// member.
Variant QtObject::GetOwn(std::string_view member) { platform::RaiseNoSuchMember(progId_, member); }
void QtObject::LetOwn(std::string_view member, const Variant&) { platform::RaiseNoSuchMember(progId_, member); }
Variant QtObject::CallOwn(std::string_view member, std::span<const Variant>) {
  platform::RaiseNoSuchMember(progId_, member);
}

}  // namespace host::qt
