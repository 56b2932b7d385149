import QtQuick

// A number that turns into a spin box when clicked. Enter, Return or
// leaving the spin box ends the editing with `numberEdited`; Escape puts
// the shown value back and ends it without.
Item {
    id: root
    property real value
    property color color: palette.windowText
    property font font
    property bool edition: false
    signal numberEdited(real number)
    signal clicked()
    implicitWidth: edition ? spin.implicitWidth : shown.implicitWidth
    implicitHeight: 30

    Text {
        id: shown
        anchors.fill: parent
        visible: !root.edition
        text: root.value
        color: root.color
        font: root.font
        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.clicked()
                spin.realValue = root.value
                root.edition = true
                spin.forceActiveFocus()
            }
        }
    }
    SpinBox {
        id: spin
        anchors.fill: parent
        visible: root.edition
        realValue: root.value
        realTo: 1e9
        realFrom: -1e9
        function finish() {
            if (!root.edition)
                return
            root.edition = false
            root.numberEdited(realValue)
        }
        onEditingFinished: finish()
        onEditingCanceled: {
            realValue = root.value
            root.edition = false
        }
        onActiveFocusChanged: if (!activeFocus) finish()
    }
}
