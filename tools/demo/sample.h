// The demo on its own, with no person at the window: each message box answered by its default
// button once its picture is taken, and a sample of what a user does, sent to the window as
// plain Qt events.
#pragma once

class QImage;
class QMessageBox;
class QObject;
class QString;

namespace demo {

class DemoWindow;

// The sample's value, which the bar takes, and the name it types.
inline constexpr int kSampleValue = 60;
inline constexpr char kSampleName[] = "张三 Zhang";

// Key presses with the characters' text, as a keyboard sends them: Qt's key codes of letters,
// digits and space are their upper-case ASCII codes; other characters come from an input method
// and carry no key.
void Type(QObject& into, const QString& text);

// Presses the box's default button as a person would, without showing the box on the screen;
// `picture` becomes the box with a title bar over it, as a window manager would frame it.
// Gives 0, for no box of the demo looks at the answer.
int AnswerWithDefaultButton(QMessageBox& box, QImage& picture);

// A state worth a picture: a refused value tried on the bar, then a value the bar takes, a name
// typed into the text field, and the date field open for editing.
void ShowSample(DemoWindow& window);

}  // namespace demo
