import QtQuick
import QtTest
import Desklets

TestCase {
    name: "Smoke"
    Gaugelet { id: bar }
    function test_defaults() {
        compare(bar.maximum, 100)
        compare(bar.value, 0)
        compare(bar.text, "0%")
    }
}
