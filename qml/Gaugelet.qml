import QtQuick
import Desklets

// The progress bar; its members are GaugeletItem's. Assistive technology sees a progress bar with
// its value and range, named by the percentage it shows.
GaugeletItem {
    // Read by assistive technology with `value`.
    readonly property int minimumValue: minimum
    readonly property int maximumValue: maximum

    Accessible.role: Accessible.ProgressBar
    Accessible.name: text
}
