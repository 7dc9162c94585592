// A form: named controls in a Qt Quick scene, and the form file that saves and restores their
// properties (host/qtgui/form_files.h), as on the other hosts.
#pragma once

#include <QQuickItem>

#include "host/qtgui/form_files.h"
#include "host/quick/quick_control.h"

namespace host::quick {

// A host for scratch controls: the locale, clock and resolution of `like`, and events, message
// boxes and DoEvents that go nowhere.
QuickHost SilentHost(const QuickHost& like);
using ScratchControl = host::Scratch<QuickHost, QuickControl>;

using QuickForm = qtgui::FormOf<QuickControl, QuickHost, QQuickItem>;

}  // namespace host::quick
