import QtQuick

// A label's caption (QuickLabel): plain text from the label's top edge, cut at its edges.
Text {
    textFormat: Text.PlainText
    verticalAlignment: Text.AlignTop
    clip: true
}
