import QtQuick

// The text box (QuickTextBox): its TextInput is `input`.
Rectangle {
    property alias input: input
    TextInput {
        id: input
        anchors.fill: parent
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
    }
}
