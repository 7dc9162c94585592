import QtQuick
import QtQuick.Window
import Desklets

// The bar, the field and the digest of what is typed in the field, which the Python side gives
// as `sealtext.digest(text)`.
Window {
    id: window
    width: 420
    height: 150
    visible: true
    title: "Desklets from PyQt6"

    property alias bar: bar
    property alias field: field
    property alias digest: digest.text
    property int messageBoxes: 0

    Gaugelet {
        id: bar
        x: 10; y: 10; width: 400; height: 40
        value: 40
    }
    Fieldlet {
        id: field
        x: 10; y: 70; width: 200; height: 24
        caption: "Click to type a name"
        onKeyPress: (event) => { if (event.key === 32) event.key = 95 }
    }
    Text {
        id: digest
        x: 10; y: 110
        font.family: "monospace"
        text: sealtext.digest(field.text)
    }
    Connections {
        target: DeskletsHost
        function onMessageBox(box) {
            console.log("message box", box.text)
            window.messageBoxes += 1
            box.answer(1)
        }
    }
}
