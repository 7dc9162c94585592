/*
 * Draws a message box as one painted item laid over a window's whole content item: DialogItem
 * paints a dim veil, the panel with title, text and a centred row of buttons, swallows every mouse
 * and key event, and reports the chosen button's value through a callback. MessageBox::exec makes
 * such an item, keeps it sized to the window, gives it focus and runs a nested event loop until
 * answer() quits it or the item is destroyed. open() makes one that deletes itself when answered
 * and reports to nobody. Either way, focus goes back to the item that held it before.
 */
#include "host/quick/message_box.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <algorithm>

namespace host::quick {

namespace {

// Layout measures in logical pixels.
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kSmallestPanelWidth = 240;
// An alpha of 96 out of 255 leaves the window visible through the veil.
const QColor kDim(0, 0, 0, 96);
const QColor kPanel(0xF6, 0xF6, 0xF6);
const QColor kFrame(0x80, 0x80, 0x80);
const QColor kButtonFace(0xE4, 0xE4, 0xE4);

// Covers its window: a dimmed veil that takes every click and key, with the panel in the middle.
class DialogItem : public QQuickPaintedItem {
 public:
  // Keeps its own copy of what the box shows: a dialog opened without waiting outlives the box.
  DialogItem(QQuickItem* parent, const MessageBox& box, std::function<void(int)> answered)
      : QQuickPaintedItem(parent), box_(box.title(), box.text(), box.buttons()), answered_(std::move(answered)) {
    setObjectName(QStringLiteral("messageBox"));
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusScope);
    // A z far above any sibling's keeps the veil on top of everything else in the content item, so
    // it is hit first.
    setZ(1e9);
  }

  // The panel and its buttons, in the item's coordinates.
  QRectF Panel() const {
    const QFontMetrics metrics(QFont{});
    const int textWidth = metrics.horizontalAdvance(box_.text());
    const int buttonsWidth = static_cast<int>(box_.buttons().size()) * (kButtonWidth + kMargin) - kMargin;
    // With two buttons the row is 2 * 96 - 16 = 176 wide, 208 with margins, so the panel stays 240
    // wide unless the text needs more.
    const int w = std::max({kSmallestPanelWidth, textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin});
    // Room for a title line and a text line of one font height each, the margins between them, and
    // the button row.
    const int h = 2 * metrics.height() + 4 * kMargin + kButtonHeight;
    return {(width() - w) / 2, (height() - h) / 2, static_cast<qreal>(w), static_cast<qreal>(h)};
  }
  QRectF ButtonRect(std::size_t i) const {
    const QRectF panel = Panel();
    const auto n = static_cast<qreal>(box_.buttons().size());
    const qreal all = n * (kButtonWidth + kMargin) - kMargin;
    // The row is centred on the panel: two buttons in a panel centred at x = 200 span 176, so they
    // start at 112 and 208.
    const qreal left = panel.center().x() - all / 2 + static_cast<qreal>(i) * (kButtonWidth + kMargin);
    return {left, panel.bottom() - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
  }

  // open() uses this to avoid stacking a second dialog with the same text.
  bool Shows(const QString& text) const { return box_.text() == text; }
  void OnAnswer(std::function<void(int)> answered) { answered_ = std::move(answered); }

  void paint(QPainter* p) override {
    p->fillRect(boundingRect(), kDim);
    const QRectF panel = Panel();
    const QFontMetrics metrics(p->font());
    p->setPen(kFrame);
    p->setBrush(kPanel);
    p->drawRect(panel);
    p->setPen(Qt::black);
    const QRectF titleRect(panel.left() + kMargin, panel.top() + kMargin / 2.0, panel.width() - 2 * kMargin,
                           metrics.height());
    QFont bold = p->font();
    bold.setBold(true);
    // The bold font is used for the title only; restore brings back the normal one for the text
    // and buttons.
    p->save();
    p->setFont(bold);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, box_.title());
    p->restore();
    const QRectF textRect(panel.left() + kMargin, titleRect.bottom() + kMargin, panel.width() - 2 * kMargin,
                          metrics.height());
    p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, box_.text());
    for (std::size_t i = 0; i < box_.buttons().size(); ++i) {
      const QRectF r = ButtonRect(i);
      p->setPen(kFrame);
      p->setBrush(kButtonFace);
      p->drawRect(r);
      p->setPen(Qt::black);
      p->drawText(r, Qt::AlignCenter, box_.buttons()[i].first);
    }
  }

 protected:
  // Accepting the press makes the release come to this item and keeps the click from items
  // underneath.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    // A release inside any button answers, wherever the press was.
    for (std::size_t i = 0; i < box_.buttons().size(); ++i)
      if (ButtonRect(i).contains(e->position())) return answered_(box_.buttons()[i].second);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override { e->accept(); }
  void keyPressEvent(QKeyEvent* e) override {
    e->accept();
    // With no buttons, keys are still swallowed but nothing answers.
    if (box_.buttons().empty()) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      answered_(box_.buttons().front().second);
    else if (e->key() == Qt::Key_Escape) answered_(box_.buttons().back().second);
  }
  void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }

 private:
  // A copy of title, text and buttons, so a dialog from open() stays valid after its MessageBox is
  // gone.
  struct Shown {
    QString title_, text_;
    std::vector<MessageBox::Button> buttons_;
    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    const std::vector<MessageBox::Button>& buttons() const { return buttons_; }
  } box_;
  std::function<void(int)> answered_;
};

// Sizes the dialog to its window, whatever the window's size becomes.
void FitToWindow(QQuickItem* dialog, QQuickWindow* window) {
  // The connections have the dialog as context, so they end when it is deleted.
  const auto fit = [dialog, window] { dialog->setSize(window->size()); };
  fit();
  QObject::connect(window, &QWindow::widthChanged, dialog, fit);
  QObject::connect(window, &QWindow::heightChanged, dialog, fit);
}

}  // namespace

MessageBox::MessageBox(QQuickItem* over, QString title, QString text, std::vector<Button> buttons)
    : over_(over), title_(std::move(title)), text_(std::move(text)), buttons_(std::move(buttons)) {}

// item_ is a QPointer, so it is null here if the window already destroyed the dialog.
MessageBox::~MessageBox() { delete item_; }

// Before exec(), quit_ is empty and the stored answer makes exec() return at once.
void MessageBox::answer(int value) {
  answer_ = value;
  if (quit_) quit_();
}

QQuickWindow* MessageBox::window() const { return over_ != nullptr ? over_->window() : nullptr; }

bool MessageBox::open() {
  QQuickWindow* window = this->window();
  if (window == nullptr) return false;
  // One such box at a time in a window: the same refusal again adds nothing to what the user sees.
  for (QQuickItem* child : window->contentItem()->childItems())
    if (auto* shown = dynamic_cast<DialogItem*>(child); shown != nullptr && shown->isVisible() && shown->Shows(text_))
      return true;
  QPointer<QQuickItem> focusBefore = window->activeFocusItem();
  auto* dialog = new DialogItem(window->contentItem(), *this, {});
  // The callback touches only the dialog and the old focus, never the MessageBox, which may be
  // gone by then.
  dialog->OnAnswer([dialog, focusBefore](int) {
    dialog->setVisible(false);
    // Deleted later because the callback runs inside the dialog's own event handler.
    dialog->deleteLater();
    if (focusBefore != nullptr) focusBefore->forceActiveFocus(Qt::PopupFocusReason);
  });
  FitToWindow(dialog, window);
  dialog->forceActiveFocus(Qt::PopupFocusReason);
  return true;
}

int MessageBox::exec() {
  if (answer_) return *answer_;
  QQuickWindow* window = over_ != nullptr ? over_->window() : nullptr;
  if (window == nullptr) {
    // A temporary 320 by 160 window, freed by the reset at the end.
    ownWindow_ = std::make_unique<QQuickWindow>();
    ownWindow_->setTitle(title_);
    ownWindow_->resize(320, 160);
    window = ownWindow_.get();
  }
  QPointer<QQuickItem> focusBefore = window->activeFocusItem();
  auto* dialog = new DialogItem(window->contentItem(), *this, [this](int value) { answer(value); });
  item_ = dialog;
  FitToWindow(dialog, window);
  if (!window->isVisible()) window->show();
  dialog->forceActiveFocus(Qt::PopupFocusReason);

  QEventLoop loop;
  // Cleared again once the loop returns, so a later answer() cannot reach a loop that no longer
  // exists.
  quit_ = [&loop] { loop.quit(); };
  // A window that goes away takes its dialog with it: the first button answers.
  const QMetaObject::Connection gone = QObject::connect(dialog, &QObject::destroyed, &loop, [this, &loop] {
    if (!answer_ && !buttons_.empty()) answer_ = buttons_.front().second;
    loop.quit();
  });
  if (!answer_) loop.exec(QEventLoop::DialogExec);
  quit_ = nullptr;
  // Disconnected first, so the deletion below does not run the handler.
  QObject::disconnect(gone);
  delete item_;
  if (focusBefore != nullptr) focusBefore->forceActiveFocus(Qt::PopupFocusReason);
  ownWindow_.reset();
  // 0 when no answer came, as when a dialog with no buttons was destroyed.
  return answer_.value_or(0);
}

}  // namespace host::quick
