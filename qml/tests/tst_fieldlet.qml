import QtQuick
import QtTest
import Desklets

TestCase {
    id: root
    name: "Fieldlet"
    when: windowShown
    visible: true
    width: 400
    height: 200

    property var errors: []
    Connections {
        target: DeskletsHost
        function onError(item, where, number, description) { root.errors.push(where + " " + number) }
    }

    Component {
        id: fieldComponent
        Fieldlet { x: 10; y: 10; width: 200; height: 24 }
    }
    Rectangle { id: elsewhere; x: 10; y: 100; width: 50; height: 20; activeFocusOnTab: true }

    SignalSpy { id: captionSpy; signalName: "captionChanged" }
    SignalSpy { id: textSpy; signalName: "textChanged" }
    SignalSpy { id: fontSpy; signalName: "fontSizeChanged" }
    SignalSpy { id: dataTypeSpy; signalName: "dataTypeChanged" }
    SignalSpy { id: dateSpy; signalName: "dateChanged" }
    SignalSpy { id: finishedSpy; signalName: "editingFinished" }
    SignalSpy { id: keyUpSpy; signalName: "keyUp" }
    SignalSpy { id: lockedSpy; signalName: "lockedChanged" }
    SignalSpy { id: acceptedSpy; signalName: "accepted" }
    readonly property var allSpies: [captionSpy, textSpy, fontSpy, dataTypeSpy, dateSpy, finishedSpy, keyUpSpy,
                                     lockedSpy, acceptedSpy]

    function makeField() {
        return watch(createTemporaryObject(fieldComponent, root))
    }
    function watch(field) {
        for (const spy of allSpies) {
            spy.target = field
            spy.clear()
        }
        errors = []
        return field
    }

    function test_newField() {
        const field = makeField()
        compare([field.caption, field.text, field.fontSize, field.locked], ["", "", 9, false])
        compare(field.dataType, FieldletItem.Text)
        compare(field.date, new Date(2012, 8, 6))
        compare(String(field.backColor), "#ffffff")
    }

    function test_setsSignalOnce() {
        const field = makeField()
        field.caption = "Name"
        field.caption = "Name"
        field.fontSize = 12
        field.text = "abc"
        compare([captionSpy.count, fontSpy.count, textSpy.count], [1, 1, 1])
        for (const spy of [captionSpy, fontSpy, textSpy])
            compare(spy.signalArguments[0].length, 0, spy.signalName + " carries no argument")
        compare([field.caption, field.fontSize, field.text], ["Name", 12, "abc"])
    }

    // A refused set changes nothing and emits nothing; the refusal reaches DeskletsHost.error.
    function test_refusals_data() {
        return [
            { tag: "font size 0", prop: "fontSize", to: 0, where: "setFontSize 380" },
            { tag: "font size above 2048", prop: "fontSize", to: 4096, where: "setFontSize 380" },
            { tag: "caption too long", prop: "caption", to: "x".repeat(16385), where: "setCaption 380" },
        ]
    }
    function test_refusals(row) {
        const field = makeField()
        const before = field[row.prop]
        field[row.prop] = row.to
        compare(field[row.prop], before)
        compare([fontSpy.count, captionSpy.count], [0, 0])
        compare(errors, [row.where])
    }

    function test_dataTypeClearsOrShowsTheDate() {
        const field = makeField()
        field.caption = "c"
        field.text = "t"
        captionSpy.clear(); textSpy.clear()
        field.dataType = FieldletItem.Date
        compare(field.caption, "2012-09-06")
        compare(field.text, "t")
        field.dataType = FieldletItem.Text
        compare([field.caption, field.text], ["", ""])
        compare(dataTypeSpy.count, 2)
        compare(textSpy.count, 1)
    }

    function test_dateSetShowsOnADateField() {
        const field = makeField()
        field.date = new Date(2020, 1, 29)
        compare(field.caption, "")
        compare(dateSpy.count, 1)
        field.dataType = FieldletItem.Date
        field.date = new Date(2021, 0, 2)
        compare(field.caption, "2021-01-02")
        compare(field.date, new Date(2021, 0, 2))
    }

    // A click opens the text box with the focus in it; typing goes in through the key sequence;
    // the focus leaving closes it, and the label keeps the caption.
    function test_editingByClick() {
        const field = makeField()
        field.caption = "Click to type"
        mouseClick(field, 20, 12)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        compare(field.text, "ab")
        compare(textSpy.count, 2)
        compare(keyUpSpy.count, 2)
        compare([keyUpSpy.signalArguments[0][0], keyUpSpy.signalArguments[0][1]], [65, 0])
        elsewhere.forceActiveFocus()
        compare(finishedSpy.count, 1)
        compare(field.caption, "Click to type")
    }

    function test_editingByFocus() {
        const field = makeField()
        field.forceActiveFocus()
        keyClick(Qt.Key_X)
        compare(field.text, "x")
    }

    // QML passes no int by reference: the handler changes the event's key, and the text box
    // takes what it left.
    function test_keyPressByReference_data() {
        return [
            { tag: "space becomes underscore", change: (k) => k === 32 ? 95 : k, typed: "a b", expected: "a_b" },
            { tag: "0 drops the key", change: (k) => k === 98 ? 0 : k, typed: "abc", expected: "ac" },
            { tag: "8 is a backspace", change: (k) => k === 99 ? 8 : k, typed: "abc", expected: "a" },
            { tag: "upper case", change: (k) => k >= 97 && k <= 122 ? k - 32 : k, typed: "ab", expected: "AB" },
        ]
    }
    function test_keyPressByReference(row) {
        const field = makeField()
        const handler = (event) => { event.key = row.change(event.key) }
        field.keyPress.connect(handler)
        mouseClick(field, 20, 12)
        for (const c of row.typed) keyClick(c === " " ? Qt.Key_Space : c)
        compare(field.text, row.expected)
        field.keyPress.disconnect(handler)
    }

    // A click on a date field opens the picker with the focus in its date; what the user types is
    // taken when it is a date, and every real change is one dateChanged; the focus leaving closes it.
    function test_editingADate_data() {
        return [
            { tag: "a typed date", typed: "2021-03-04", date: new Date(2021, 2, 4), changes: 1 },
            { tag: "the same date again", typed: "2012-09-06", date: new Date(2012, 8, 6), changes: 0 },
            { tag: "no date", typed: "soon", date: new Date(2012, 8, 6), changes: 0 },
            { tag: "nothing typed", typed: "", date: new Date(2012, 8, 6), changes: 0 },
        ]
    }
    function test_editingADate(row) {
        const field = makeField()
        field.dataType = FieldletItem.Date
        dateSpy.clear()
        mouseClick(field, 20, 12)
        if (row.typed !== "") {
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const c of row.typed) keyClick(c)
        }
        keyClick(Qt.Key_Return)
        compare(field.date, row.date)
        compare(dateSpy.count, row.changes)
        elsewhere.forceActiveFocus()
        compare(finishedSpy.count, 1)
        compare(field.date, row.date)
        compare(dateSpy.count, row.changes)
    }

    function test_lockedOpensNoEditor() {
        const field = makeField()
        field.locked = true
        mouseClick(field, 20, 12)
        keyClick(Qt.Key_A)
        compare(field.text, "")
    }

    function test_saveAndRestore() {
        const field = makeField()
        field.caption = "Name"
        field.text = "Ann"
        field.fontSize = 14
        field.locked = true
        field.backColor = "#102030"
        const state = field.saveState()
        const other = makeField()
        verify(other.restoreState(state))
        compare([other.caption, other.text, other.fontSize, other.locked], ["Name", "Ann", 14, true])
        compare(String(other.backColor), "#102030")
        compare([captionSpy.count, fontSpy.count], [1, 1])
        verify(!other.restoreState(state.replace("Fieldkit.Fieldlet", "Gaugekit.Gaugelet")))
        compare(other.caption, "Name")
    }

    function test_accessible() {
        const field = makeField()
        compare(field.Accessible.role, Accessible.EditableText)
    }

    // A declaration is taken once the field is complete, in the order a form sets it (the date,
    // the data type, then the caption and text), whatever order it was written in; a declared value
    // the field refuses is refused once.
    function test_declarationOrders_data() {
        return [
            { tag: "a caption, then the date type", decl: 'caption: "Name"; dataType: FieldletItem.Date', caption: "Name", errors: [] },
            { tag: "the date type, then a caption", decl: 'dataType: FieldletItem.Date; caption: "Name"', caption: "Name", errors: [] },
            { tag: "the date type, then the date", decl: 'dataType: FieldletItem.Date; date: "2021-03-04"', caption: "2021-03-04", errors: [] },
            { tag: "the date, then the date type", decl: 'date: "2021-03-04"; dataType: FieldletItem.Date', caption: "2021-03-04", errors: [] },
            { tag: "a caption and text, then the text type", decl: 'caption: "c"; text: "t"; dataType: FieldletItem.Text', caption: "c", text: "t", errors: [] },
            { tag: "a refused font size among others", decl: 'fontSize: 0; caption: "x"; locked: true', caption: "x", errors: ["setFontSize 380"] },
        ]
    }
    function test_declarationOrders(row) {
        errors = []
        const field = Qt.createQmlObject("import Desklets; Fieldlet { " + row.decl + " }", root)
        compare(field.caption, row.caption)
        compare(field.text, row.text === undefined ? "" : row.text)
        compare(errors, row.errors)
        field.destroy()
    }

    // A binding evaluated again to the value the field has runs no let: the text type set again
    // does not clear the caption and text, and no signal fires.
    property int tick: 0
    Component {
        id: boundFieldComponent
        Fieldlet {
            caption: "c"
            text: "t"
            dataType: root.tick >= 0 ? FieldletItem.Text : FieldletItem.Date
            fontSize: root.tick >= 0 ? 12 : 13
            locked: root.tick < 0
            date: root.tick >= 0 ? new Date(2020, 0, 2) : new Date(2020, 0, 3)
            backColor: root.tick >= 0 ? "#102030" : "#000000"
        }
    }
    function test_sameValueBindings() {
        const field = watch(createTemporaryObject(boundFieldComponent, root))
        compare([field.caption, field.text, field.fontSize], ["c", "t", 12])
        root.tick += 1
        compare([field.caption, field.text, field.fontSize, field.locked], ["c", "t", 12, false])
        compare(field.date, new Date(2020, 0, 2))
        for (const spy of allSpies)
            compare(spy.count, 0, spy.signalName)
        compare(errors, [])
    }

    // editingFinished once an open editor closes, not when it opens, however it was opened.
    function test_editingFinishedWhenTheEditorCloses_data() {
        return [
            { tag: "text box opened by a click", date: false, open: (field) => mouseClick(field, 20, 12) },
            { tag: "text box opened by the focus", date: false, open: (field) => field.forceActiveFocus() },
            { tag: "date picker opened by a click", date: true, open: (field) => mouseClick(field, 20, 12) },
            { tag: "date picker opened by the focus", date: true, open: (field) => field.forceActiveFocus() },
        ]
    }
    function test_editingFinishedWhenTheEditorCloses(row) {
        const field = makeField()
        if (row.date) field.dataType = FieldletItem.Date
        row.open(field)
        verify(field.activeFocus, "an editor is open")
        compare(finishedSpy.count, 0)
        elsewhere.forceActiveFocus()
        compare(finishedSpy.count, 1)
        row.open(field)
        elsewhere.forceActiveFocus()
        compare(finishedSpy.count, 2)
    }

    // Return in the text box emits accepted, then editingFinished, as TextField's; the editor stays
    // open, and its closing is one more editingFinished. A Return the keyPress handlers drop is no
    // Return.
    function test_returnAccepts_data() {
        return [
            { tag: "Return", change: (k) => k, accepted: 1, text: "ab" },
            { tag: "Return dropped by the handler", change: (k) => k === 13 ? 0 : k, accepted: 0, text: "ab" },
        ]
    }
    function test_returnAccepts(row) {
        const field = makeField()
        const order = []
        const handler = (event) => { event.key = row.change(event.key) }
        const onAccepted = () => order.push("accepted")
        const onFinished = () => order.push("editingFinished")
        field.keyPress.connect(handler)
        field.accepted.connect(onAccepted)
        field.editingFinished.connect(onFinished)
        mouseClick(field, 20, 12)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_Return)
        compare(field.text, row.text)
        compare(acceptedSpy.count, row.accepted)
        compare(order, row.accepted ? ["accepted", "editingFinished"] : [])
        verify(field.activeFocus, "the editor stays open")
        elsewhere.forceActiveFocus()
        compare(finishedSpy.count, row.accepted + 1)
    }

    // The implicit size follows the font size and the caption: the caption, two pixels down, clears
    // the underline one pixel above the bottom edge at every size.
    FontMetrics { id: metrics; font.family: "宋体" }
    function test_implicitSizeFollowsTheFont() {
        const field = makeField()
        let last = { w: 0, h: 0 }
        for (const points of [9, 14, 30, 72]) {
            field.fontSize = points
            metrics.font.pointSize = points
            verify(field.implicitHeight >= 2 + metrics.height + 1, points + " points: " + field.implicitHeight
                   + " for a line of " + metrics.height)
            verify(field.implicitHeight > last.h, points + " points")
            verify(field.implicitWidth > last.w, points + " points")
            last = { w: field.implicitWidth, h: field.implicitHeight }
        }
        field.fontSize = 9
        const narrow = field.implicitWidth
        field.caption = "W".repeat(60)
        verify(field.implicitWidth > narrow)
    }
}
