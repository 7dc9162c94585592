import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Desklets

// The demo's window on Qt Quick: the progress bar with a slider, a number box and two buttons, the
// name and date fields, and the log of what the controls report. The handlers do what an
// application would: the name's caption follows the typed text, and the slider and the number box
// show the bar's value as it really is after every attempt. `demo` (QuickDemo) hears the message
// boxes and may answer them.
Window {
    id: window
    width: 820
    height: 700
    visible: true
    title: "Desklets demo (Qt Quick)"

    readonly property int refusedValue: 150
    readonly property string namePrompt: "Click to type a name"
    property alias bar: bar
    property alias name: nameField
    property alias date: dateField
    property var log: []
    property string doing: ""   // what the current action is, for the boxes it brings up
    property int boxes: 0
    property bool started: false  // set once the window is made: the date set at start is not logged

    function addLog(line) {
        log = log.concat([line])
        logView.text = log.join("\n")
    }

    // The bar's value set as the user sets it, with what came of it in the log.
    function setBarValue(value, how) {
        const boxesBefore = boxes
        doing = how
        bar.value = value
        doing = ""
        if (boxes > boxesBefore)
            addLog(`progress: Value ${value} refused with the message box "${demo.lastBoxText}", answered `
                   + `${demo.lastBoxAnswer}; the bar stays at ${bar.value} (${bar.text})`)
        else
            addLog(`progress: Value set to ${value}; the bar shows ${bar.text}`)
        syncValueControls()
    }

    property bool syncing: false  // the value controls follow the bar
    function syncValueControls() {
        syncing = true
        slider.from = Math.min(bar.minimum, bar.maximum)
        slider.to = bar.maximum
        slider.value = bar.value
        numberBox.text = String(bar.value)
        syncing = false
    }

    function keyText(code) {
        return code >= 0x20 && code < 0x10000 ? ` ("${String.fromCharCode(code)}")` : ""
    }

    Connections {
        target: DeskletsHost
        function onMessageBox(box) {
            window.boxes += 1
            demo.boxCameUp(box, window.doing)
        }
        function onError(item, where, number, description) {
            window.addLog(`${item === bar ? "progress" : item === nameField ? "name" : "date"}: ${where} failed with `
                          + `error ${number}: ${description}`)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 9

        GroupBox {
            title: "Progress bar (Gaugelet)"
            ColumnLayout {
                Gaugelet {
                    id: bar
                    objectName: "progress"
                    Layout.preferredWidth: 765
                    Layout.preferredHeight: 68
                }
                RowLayout {
                    Layout.maximumWidth: bar.width
                    Label { text: "Value:" }
                    Slider {
                        id: slider
                        Layout.fillWidth: true
                        stepSize: 1
                        // Moved by the user or set by assistive technology; not while it follows the bar.
                        onValueChanged: if (!window.syncing && Math.round(value) !== bar.value)
                                            window.setBarValue(Math.round(value), "the slider moved")
                    }
                    // A number box: digits only, within the Widgets window's span.
                    TextField {
                        id: numberBox
                        Layout.preferredWidth: 90
                        validator: IntValidator { bottom: -99999; top: 99999 }
                        Accessible.name: "Value (number)"
                    }
                    Button {
                        text: "Set value"
                        onClicked: window.setBarValue(parseInt(numberBox.text) || 0, "\"Set value\" was clicked")
                    }
                    Button {
                        text: `Try ${window.refusedValue}`
                        ToolTip.text: `Sets Value to ${window.refusedValue}, which the bar refuses while its Max is lower`
                        ToolTip.visible: hovered
                        onClicked: window.setBarValue(window.refusedValue, `"Try ${window.refusedValue}" was clicked`)
                    }
                }
            }
        }

        GroupBox {
            title: "Edit fields (Fieldlet)"
            GridLayout {
                columns: 2
                Label { text: "Name (text):" }
                Fieldlet {
                    id: nameField
                    objectName: "name"
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: 22
                    caption: window.namePrompt
                    onKeyPress: (event) => window.addLog(`name: keyPress key ${event.key}${window.keyText(event.key)}`)
                    onKeyUp: (keyCode, shift) => window.addLog(`name: keyUp keyCode ${keyCode}, shift ${shift}`)
                    // The application's own handler: the caption follows what is typed, so the label
                    // shows the name once the text box closes.
                    onTextChanged: {
                        caption = text === "" ? window.namePrompt : text
                        window.addLog(`name: textChanged, the text is now "${text}"`)
                    }
                    onEditingFinished: window.addLog("name: editingFinished")
                    onDoubleClicked: window.addLog("name: doubleClicked")
                }
                Label { text: "Date (calendar):" }
                Fieldlet {
                    id: dateField
                    objectName: "date"
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: 22
                    Component.onCompleted: {
                        date = new Date()
                        dataType = FieldletItem.Date   // shows the picker's date in the label
                    }
                    onDateChanged: if (window.started) window.addLog(`date: the date is now ${Qt.formatDate(date, "yyyy-MM-dd")}`)
                    onEditingFinished: window.addLog("date: editingFinished")
                }
            }
        }

        Label { text: "Events the host receives:" }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                id: logView
                readOnly: true
                font.family: "monospace"
            }
        }
    }

    Component.onCompleted: syncValueControls()
}
