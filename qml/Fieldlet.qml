import QtQuick
import Desklets

// The inline edit field; its members are FieldletItem's. Assistive technology sees an editable
// text named by its caption, read-only while locked.
FieldletItem {
    Accessible.role: Accessible.EditableText
    Accessible.name: caption
    Accessible.description: text
    Accessible.editable: !locked
    Accessible.readOnly: locked
    Accessible.focusable: true
}
