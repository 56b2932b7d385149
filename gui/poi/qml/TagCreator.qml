import QtQuick
import Control 1.0 as C

// A field and an "Add" button for a new tag: Enter, Return or the button hand
// a non-empty text over through `validated`, and the field is cleared in
// every case.
Item {
    id: root
    property alias text: field.text
    property alias textBackgroundColor: field.backgroundColor
    signal validated(string text)

    implicitWidth: 100
    implicitHeight: Math.max(field.implicitHeight, add.implicitHeight)

    function validate() {
        const text = field.text
        field.text = ""
        if (text !== "")
            root.validated(text)
    }

    C.TextField {
        id: field
        width: root.width - add.width - 5
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: qsTr("New tag name")
        onAccepted: root.validate()
    }
    C.Button {
        id: add
        identifier: "add_tag"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Add")
        onClicked: root.validate()
    }
}
