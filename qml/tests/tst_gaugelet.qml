import QtQuick
import QtTest
import QtQuick.Window
import Desklets

TestCase {
    id: root
    name: "Gaugelet"
    when: windowShown
    visible: true
    width: 400
    height: 200

    property var boxes: []
    Connections {
        target: DeskletsHost
        function onMessageBox(box) { root.boxes.push(box.text); box.answer(box.answers[0]) }
    }

    Component {
        id: barComponent
        Gaugelet { width: 300; height: 40 }
    }
    SignalSpy { id: valueSpy; signalName: "valueChanged" }
    SignalSpy { id: minimumSpy; signalName: "minimumChanged" }
    SignalSpy { id: maximumSpy; signalName: "maximumChanged" }
    SignalSpy { id: textSpy; signalName: "textChanged" }

    function makeBar() {
        const bar = createTemporaryObject(barComponent, root)
        for (const spy of [valueSpy, minimumSpy, maximumSpy, textSpy]) { spy.clear(); spy.target = bar }
        boxes = []
        return bar
    }

    function test_newBar() {
        const bar = makeBar()
        compare([bar.maximum, bar.minimum, bar.value, bar.text], [100, 0, 0, "0%"])
    }

    // Each set is checked against the other two values as they are: a refusal shows "无效的值"
    // once, changes nothing and emits nothing.
    function test_rules_data() {
        return [
            { tag: "maximum 0 refused", prop: "maximum", to: 0, accepted: false },
            { tag: "maximum -5 refused", prop: "maximum", to: -5, accepted: false },
            { tag: "maximum 1 accepted", prop: "maximum", to: 1, accepted: true },
            { tag: "maximum below value accepted", prop: "maximum", to: 10, accepted: true, value: 50, text: "500%" },
            { tag: "minimum -1 refused", prop: "minimum", to: -1, accepted: false },
            { tag: "minimum equal to maximum refused", prop: "minimum", to: 100, accepted: false },
            { tag: "minimum above value accepted", prop: "minimum", to: 60, accepted: true, value: 50, text: "50%" },
            { tag: "value at maximum accepted", prop: "value", to: 100, accepted: true, text: "100%" },
            { tag: "value above maximum refused", prop: "value", to: 101, accepted: false },
            { tag: "value below minimum refused", prop: "value", to: -1, accepted: false },
            { tag: "one third rounds to 33%", prop: "value", to: 33, accepted: true, text: "33%" },
        ]
    }
    function test_rules(row) {
        const bar = makeBar()
        if (row.value !== undefined) bar.value = row.value
        const before = bar[row.prop]
        const spy = { value: valueSpy, minimum: minimumSpy, maximum: maximumSpy }[row.prop]
        spy.clear(); boxes = []
        bar[row.prop] = row.to
        if (row.accepted) {
            compare(bar[row.prop], row.to)
            compare(spy.count, before === row.to ? 0 : 1)
            compare(boxes, [])
        } else {
            compare(bar[row.prop], before)
            compare(spy.count, 0)
            compare(boxes, ["无效的值"])
        }
        if (row.text !== undefined) compare(bar.text, row.text)
    }

    // A set to the value the bar has changes nothing: no signal. A change signal carries no
    // argument, as Qt Quick's do.
    function test_signalOncePerChange() {
        const bar = makeBar()
        bar.value = 40
        bar.value = 40
        compare(valueSpy.count, 1)
        compare(valueSpy.signalArguments[0].length, 0)
        compare(bar.value, 40)
        compare(textSpy.count, 1)
        compare(textSpy.signalArguments[0].length, 0)
        compare(bar.text, "40%")
    }

    // A declaration is taken as a whole once the bar is complete: any order of a state the rules
    // allow gives that state with no message box; a state they refuse is one "无效的值", and the
    // bar stays as it was made. Bound values count as declared ones.
    property int declaredMaximum: 200
    function test_declarationOrders_data() {
        return [
            { tag: "maximum, then a value above the default maximum", decl: "maximum: 200; value: 150", state: [200, 0, 150] },
            { tag: "the value, then the maximum", decl: "value: 150; maximum: 200", state: [200, 0, 150] },
            { tag: "a bound maximum, then the value", decl: "maximum: root.declaredMaximum; value: 150", state: [200, 0, 150] },
            { tag: "minimum above the default maximum, maximum after it", decl: "minimum: 500; maximum: 1000; value: 700", state: [1000, 500, 700] },
            { tag: "value, minimum, maximum", decl: "value: 700; minimum: 500; maximum: 1000", state: [1000, 500, 700] },
            { tag: "a lower maximum, then the minimum", decl: "maximum: 10; minimum: 5; value: 5", state: [10, 5, 5] },
            { tag: "the same values as made", decl: "maximum: 100; minimum: 0; value: 0", state: [100, 0, 0] },
            { tag: "a minimum alone above the value made", decl: "minimum: 20", state: [100, 20, 0] },
            { tag: "refused: the value above the maximum", decl: "maximum: 50; value: 150", state: [100, 0, 0], refused: true },
            { tag: "refused: the minimum above the maximum", decl: "minimum: 20; maximum: 10", state: [100, 0, 0], refused: true },
            { tag: "refused: no maximum", decl: "maximum: 0; value: 0", state: [100, 0, 0], refused: true },
            { tag: "refused: the value below the minimum", decl: "value: 5; minimum: 10", state: [100, 0, 0], refused: true },
        ]
    }
    function test_declarationOrders(row) {
        boxes = []
        const bar = Qt.createQmlObject("import Desklets; Gaugelet { " + row.decl + " }", root)
        compare([bar.maximum, bar.minimum, bar.value], row.state)
        compare(boxes, row.refused ? ["无效的值"] : [])
        bar.destroy()
    }

    // A binding evaluated again to the value the bar has runs no let: no signal, no message box.
    property int tick: 0
    Component {
        id: boundBarComponent
        Gaugelet { maximum: root.tick >= 0 ? 50 : 60; value: root.tick >= 0 ? 40 : 30 }
    }
    function test_sameValueBindings() {
        const bar = createTemporaryObject(boundBarComponent, root)
        for (const spy of [valueSpy, minimumSpy, maximumSpy, textSpy]) { spy.clear(); spy.target = bar }
        boxes = []
        root.tick += 1
        compare([bar.maximum, bar.value, bar.text], [50, 40, "80%"])
        compare([valueSpy.count, maximumSpy.count, textSpy.count], [0, 0, 0])
        compare(boxes, [])
    }

    function test_setRangeInEitherOrder() {
        const bar = makeBar()
        bar.setRange(500, 1000)
        compare([bar.minimum, bar.maximum], [500, 1000])
        bar.setRange(0, 10)
        compare([bar.minimum, bar.maximum], [0, 10])
        compare(boxes, [])
        bar.setRange(5, 5)
        compare([bar.minimum, bar.maximum], [0, 10])
        compare(boxes, ["无效的值"])
    }

    function test_saveAndRestore() {
        const bar = makeBar()
        bar.maximum = 200
        bar.minimum = 20
        bar.value = 20
        const state = bar.saveState()
        const other = makeBar()
        verify(other.restoreState(state))
        compare([other.maximum, other.minimum, other.value, other.text], [200, 20, 20, "10%"])
        compare(maximumSpy.count, 1)
        compare(valueSpy.count, 1)
    }

    function test_refusedStateChangesNothing() {
        const bar = makeBar()
        bar.value = 30
        verify(!bar.restoreState("not a state"))
        compare([bar.maximum, bar.value, bar.text], [100, 30, "30%"])
        compare(valueSpy.count, 1)
    }

    function test_accessible() {
        const bar = makeBar()
        compare(bar.Accessible.role, Accessible.ProgressBar)
    }

    // The pictures: the fill's solid blue over the left share, the back's solid green beyond it,
    // to the device pixel at any scale. Qt 6.4's grabImage() cuts a grab of the item's size in
    // logical pixels from the window's image in device pixels, so the whole test window is
    // grabbed, which holds a small bar at its top-left corner at either scale.
    function test_pixels() {
        const bar = makeBar()
        bar.width = 150
        bar.value = 40
        waitForRendering(bar)
        const scale = Screen.devicePixelRatio
        let image = grabImage(root)
        const w = bar.width * scale, y = Math.floor(bar.height * scale * 0.9)
        const at = (x) => image.pixel(Math.floor(x), y)
        const near = (c, r, g, b) => Math.abs(c.r * 255 - r) <= 3 && Math.abs(c.g * 255 - g) <= 3 && Math.abs(c.b * 255 - b) <= 3
        verify(near(at(w * 0.2), 18, 96, 162), "fill " + at(w * 0.2))
        verify(near(at(w * 0.8), 21, 164, 32), "back " + at(w * 0.8))
        verify(near(at(w * 0.4 - 1), 18, 96, 162), "inside " + at(w * 0.4 - 1))
        verify(near(at(w * 0.4), 21, 164, 32), "beyond " + at(w * 0.4))
        bar.value = 0
        waitForRendering(bar)
        image = grabImage(root)
        verify(near(at(w * 0.2), 21, 164, 32), "no fill " + at(w * 0.2))
    }
}
