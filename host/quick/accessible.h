// Controls in a Qt Quick scene as assistive technology meets them: one accessible object per
// control, read from the control itself (host/qtgui/control_accessible.h), as on the Widgets
// host, and none for its constituents' items.
//
// The object stands at the control's face, the item that holds it (a QML item), or at the control
// when it has none. An item is in Qt Quick's accessible tree once its `Accessible` attached object
// exists (`Accessible.role` set in QML); the object the reader then meets is this one. The focus
// entering the control, or any of its constituents, is told once, as the face's.
#pragma once

class QQuickItem;
class QQuickWindow;

namespace host::quick {

class QuickControl;

// Installs the accessibility of controls, after Qt Quick's own, so that it answers first for the
// controls' items. A host does it before it makes a control; it is done again whenever Qt has let
// go of its factories (a QCoreApplication destroyed).
void InstallAccessibility();

// Makes `face`, an item that holds `control` as its child, the control's one accessible object;
// the control's own item is then hidden too. Error 5 when `face` is not the control's parent.
void SetAccessibleFace(QuickControl& control, QQuickItem& face);

// Tells assistive technology of the focus arriving in a control of `window`, once per window.
void WatchFocus(QQuickWindow& window);

// Tells assistive technology what changed in the control since it was last told.
void AnnounceChanges(QuickControl& control);

}  // namespace host::quick
