import QtQuick
import QtTest
import Desklets

// A refusal with no one to answer its message box: on the offscreen platform no one sees the
// dialog and no handler of DeskletsHost.messageBox listens, or the bar is in no window. The set
// returns at once having changed nothing (it never waits for an answer that cannot come), and the
// message is a warning naming the file and line of the QML that made the set.
TestCase {
    id: root
    name: "Unanswered"
    when: windowShown
    visible: true
    width: 400
    height: 200

    Component {
        id: barComponent
        Gaugelet { width: 300; height: 40 }
    }
    SignalSpy { id: valueSpy; signalName: "valueChanged" }

    // The file and line of the line after the one that calls it, as a pattern.
    function nextLine() {
        const frame = new Error().stack.split("\n")[1]
        const at = frame.substring(frame.indexOf("@") + 1)
        const colon = at.lastIndexOf(":")
        const where = at.substring(0, colon) + ":" + (Number(at.substring(colon + 1)) + 1)
        return where.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
    }

    function test_refusalReturnsAtOnceWithAWarning_data() {
        return [
            { tag: "in the test's window", parent: () => root, why: "no one to answer it" },
            { tag: "in no window", parent: () => null, why: "no window to show it in" },
        ]
    }
    function test_refusalReturnsAtOnceWithAWarning(row) {
        const bar = createTemporaryObject(barComponent, row.parent())
        bar.value = 40
        valueSpy.target = bar
        valueSpy.clear()
        const message = ": Gaugelet: message box \"无效的值\" \\(" + row.why + "\\); the set changed nothing$"
        ignoreWarning(new RegExp("^" + nextLine() + message))
        bar.value = 500
        compare([bar.value, bar.text], [40, "40%"])
        compare(valueSpy.count, 0)
        bar.value = 60
        compare(bar.value, 60)
    }

    // No dialog is left in the window to take the clicks and keys.
    Rectangle { id: target; x: 10; y: 100; width: 50; height: 20; activeFocusOnTab: true }
    function test_nothingLeftOpen() {
        const bar = createTemporaryObject(barComponent, root)
        target.forceActiveFocus()
        ignoreWarning(new RegExp("无效的值"))
        bar.maximum = 0
        compare(bar.maximum, 100)
        verify(target.activeFocus)
        const shown = root.parent.children
        verify(shown.length > 0)
        for (let i = 0; i < shown.length; ++i)
            verify(shown[i].objectName !== "messageBox", "a dialog was left open")
    }

    // With a handler that hears the boxes and answers none, the dialog comes up over the window
    // and stays until the user answers it; sets go on meanwhile, a bound value's refusals bring up
    // no second dialog, and no binding loop is reported (a fault: the set waited in an event loop
    // of its own, where every evaluation of the binding was a loop).
    function dialogsShown() {
        let shown = 0
        const items = root.parent.children
        for (let i = 0; i < items.length; ++i)
            if (items[i].objectName === "messageBox" && items[i].visible) ++shown
        return shown
    }
    property int wanted: 10
    property var heard: []
    property bool hearing: false
    function hear(box) { heard.push(box.text) }
    function cleanup() {
        if (hearing) DeskletsHost.messageBox.disconnect(hear)
        hearing = false
    }
    Component {
        id: boundBarComponent
        Gaugelet { width: 300; height: 40; value: root.wanted }
    }
    function test_boundRefusalsWhileTheDialogIsOpen() {
        DeskletsHost.messageBox.connect(hear)
        hearing = true
        failOnWarning(/Binding loop/)
        heard = []
        const bar = createTemporaryObject(boundBarComponent, root)
        for (const v of [200, 300, 400]) {
            root.wanted = v
            wait(0)
        }
        compare(heard, ["无效的值", "无效的值", "无效的值"])
        compare(bar.value, 10)
        compare(dialogsShown(), 1)
        root.wanted = 50
        compare(bar.value, 50)
        keyClick(Qt.Key_Return)
        wait(0)
        compare(dialogsShown(), 0)
    }
}
