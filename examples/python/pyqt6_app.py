#!/usr/bin/python3
"""The bar and the field of the QML module Desklets in a PyQt6 application, with the digest of
what is typed in the field from the Python package sealtext.

    QML_IMPORT_PATH=<prefix>/lib/qml /usr/bin/python3 pyqt6_app.py
    /usr/bin/python3 pyqt6_app.py --import-path <prefix>/lib/qml

With --check the application runs without a display, sets the bar out of range and in range,
types a name into the field as a user would, prints what the bar, the field and the digest show,
one a line, and exits with 1 if any of them is not what it should be.
"""

import argparse
import os
import sys

import sealtext
from PyQt6.QtCore import QObject, QPoint, Qt, QUrl, pyqtSlot
from PyQt6.QtGui import QGuiApplication
from PyQt6.QtQml import QQmlApplicationEngine

MAIN_QML = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pyqt6_app.qml")
TYPED = "Ann Lee"  # the field's key handler turns the space into "_"


class Digests(QObject):
    """sealtext.digest for QML."""

    @pyqtSlot(str, result=str)
    def digest(self, text):
        try:
            return sealtext.digest(text)
        except sealtext.SealtextError as error:
            return f"no digest (error {error.number})"


def drive(app, window):
    """Sets the bar and types into the field; returns the lines the window shows and what is wrong."""
    from PyQt6.QtTest import QTest

    if not QTest.qWaitForWindowExposed(window):
        return [], ["the window was never shown"]
    bar = window.property("bar")
    field = window.property("field")
    bar.setProperty("value", 500)  # refused with a message box; the bar keeps 40%
    bar.setProperty("value", 75)
    QTest.mouseClick(window, Qt.MouseButton.LeftButton, Qt.KeyboardModifier.NoModifier,
                     QPoint(int(field.property("x")) + 20, int(field.property("y")) + 12))
    for character in TYPED:
        QTest.keyClick(window, Qt.Key.Key_Space if character == " " else character)
    app.processEvents()

    shown = [bar.property("text"), field.property("text"), window.property("digest")]
    typed = TYPED.replace(" ", "_")
    expected = ["75%", typed, sealtext.digest(typed)]
    wrong = [f"shows {got!r}, not {want!r}" for got, want in zip(shown, expected) if got != want]
    if window.property("messageBoxes") != 1:
        wrong.append(f"{window.property('messageBoxes')} message boxes for 500, not 1")
    return shown, wrong


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--import-path", help="the folder the QML module Desklets is installed in")
    parser.add_argument("--check", action="store_true", help="drive the window offscreen and check what it shows")
    args = parser.parse_args()
    if args.check:
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        os.environ.setdefault("QT_QUICK_BACKEND", "software")

    app = QGuiApplication(sys.argv[:1])
    engine = QQmlApplicationEngine()
    if args.import_path:
        engine.addImportPath(args.import_path)  # QML_IMPORT_PATH is read by the engine itself
    # Owned by the engine, so that it outlives every binding that calls it.
    engine.rootContext().setContextProperty("sealtext", Digests(engine))
    engine.load(QUrl.fromLocalFile(MAIN_QML))
    if not engine.rootObjects():
        print("the window could not be loaded (is the QML module Desklets on the import path?)", file=sys.stderr)
        return 1
    if not args.check:
        return app.exec()

    shown, wrong = drive(app, engine.rootObjects()[0])
    print("\n".join(shown))
    for line in wrong:
        print(f"pyqt6_app: the window {line}", file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
