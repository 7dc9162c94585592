import QtQuick
import Desklets

// The progress bar; its members are GaugeletItem's. Assistive technology sees a progress bar with
// its value and range, named by the percentage it shows: the module's own accessible object,
// read from the control. The role puts the item in Qt Quick's accessible tree.
GaugeletItem {
    Accessible.role: Accessible.ProgressBar
}
