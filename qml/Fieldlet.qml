import QtQuick
import Desklets

// The inline edit field; its members are FieldletItem's. Assistive technology sees an editable
// text named by its caption, read-only while locked: the module's own accessible object, read
// from the control. The role puts the item in Qt Quick's accessible tree.
FieldletItem {
    Accessible.role: Accessible.EditableText
}
