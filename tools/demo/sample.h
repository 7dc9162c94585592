// The demo on its own, with no person at the window: each message box answered by its default
// button once its picture is taken, and a sample of what a user does, sent to the window as
// plain Qt events.
#pragma once

class QImage;
class QMessageBox;

namespace demo {

class DemoWindow;

// Presses the box's default button as a person would, without showing the box on the screen;
// `picture` becomes the box with a title bar over it, as a window manager would frame it.
// Gives 0, for no box of the demo looks at the answer.
int AnswerWithDefaultButton(QMessageBox& box, QImage& picture);

// A state worth a picture: a refused value tried on the bar, then a value the bar takes, a name
// typed into the text field, and the date field open for editing.
void ShowSample(DemoWindow& window);

}  // namespace demo
