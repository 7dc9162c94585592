// Controls on the Qt host as assistive technology meets them: one accessible object per control
// whose class says what it is (host::AccessibleControl), and none for its constituents' widgets.
//
// The object is a progress bar (value, range and the shown percentage as value text) or an
// editable text (named by the caption, its text, read-only while locked, its text set through
// QAccessibleEditableTextInterface as the control's own assignment). It tells assistive
// technology of every change as Qt's own widgets do: a value change event as QProgressBar sends,
// text insert, remove and update events as QLineEdit sends, a name change, and the focus when it
// enters one of the control's constituents. Windows that a constituent opens (a calendar) stay
// accessible as they are.
#pragma once

class QWidget;

namespace host::qt {

class QtControl;

// Installs the accessibility of controls, once, when the application exists: the host does it
// before it makes a control, as Qt caches the accessible object of a widget for its life.
void InstallAccessibility();

// Makes `face`, a widget that holds `control` as its only child, the control's one accessible
// object; the control's own widget is then hidden too. Error 5 when `face` is not the control's
// parent.
void SetAccessibleFace(QtControl& control, QWidget& face);

// Tells assistive technology what changed in the control since it was last told. The control
// calls it after each change notice and each constituent event.
void AnnounceChanges(QtControl& control);

}  // namespace host::qt
