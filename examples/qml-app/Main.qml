import QtQuick
import QtQuick.Window
import Desklets

// The bar and the field in one window. With --check the application sets them as a user would
// and prints what they show.
Window {
    id: window
    width: 420
    height: 150
    visible: true
    title: "Desklets on Qt Quick"

    property alias bar: bar
    property alias field: field

    Gaugelet {
        id: bar
        x: 10; y: 10; width: 400; height: 40
        value: 40
        onValueChanged: console.log("bar shows", text)
    }
    Fieldlet {
        id: field
        x: 10; y: 70; width: 200; height: 24
        caption: "Click to type a name"
        onKeyPress: (event) => { if (event.key === 32) event.key = 95 }
        onTextChanged: console.log("field text", field.text)
    }
    // A field the user reads but cannot change.
    Fieldlet {
        x: 10; y: 110; width: 200; height: 24
        caption: "Read only"
        locked: true
    }
    Connections {
        target: DeskletsHost
        function onMessageBox(box) { console.log("message box", box.text); box.answer(1) }
    }
}
