import QtQuick

// The date picker's field (QuickDatePicker): its TextInput is `input`, the drop-down button `button`.
Rectangle {
    property alias input: input
    property alias button: button
    color: "white"
    border.color: "#808080"
    TextInput {
        id: input
        anchors { fill: parent; leftMargin: 2; rightMargin: parent.height }
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
    }
    MouseArea {
        id: button
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: parent.height
        Text { anchors.centerIn: parent; text: "\u25be" }
    }
}
