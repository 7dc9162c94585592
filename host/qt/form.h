// A form: named controls on Qt widgets, and the form file that saves and restores their
// properties (host/qtgui/form_files.h).
#pragma once

#include <QWidget>

#include "host/qt/qt_control.h"
#include "host/qtgui/form_files.h"

namespace host::qt {

using host::ControlFactory;

// A host for scratch controls: the locale, clock and resolution of `like`, and events, message
// boxes and DoEvents that go nowhere.
QtHost SilentHost(const QtHost& like);
using ScratchControl = host::Scratch<QtHost, QtControl>;

using QtForm = qtgui::FormOf<QtControl, QtHost, QWidget>;

}  // namespace host::qt
