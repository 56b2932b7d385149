import QtQuick
import Control 1.0 as C

// A text that turns into an editor when clicked.
Item {
    id: root
    property string text
    property color color: palette.windowText
    property font font
    property bool edition: false
    signal textEdited(string newText)
    signal clicked()
    implicitWidth: Math.max(50, label.implicitWidth + 30)
    implicitHeight: Math.max(20, label.implicitHeight)

    Rectangle {
        anchors.fill: parent
        visible: hover.hovered && !root.edition
        color: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.1)
    }
    HoverHandler { id: hover }
    Text {
        id: label
        visible: !root.edition
        text: root.text === "" ? " - " : root.text
        color: root.color
        font: root.font
        anchors.verticalCenter: parent.verticalCenter
        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.clicked()
                editor.text = root.text
                root.edition = true
                editor.forceActiveFocus()
            }
        }
    }
    C.TextEdit {
        id: editor
        visible: root.edition
        width: Math.max(50, implicitWidth)
        anchors.verticalCenter: parent.verticalCenter
        color: root.color
        font: root.font
        function finish() {
            if (!root.edition)
                return
            root.edition = false
            root.textEdited(text)
        }
        onEditingFinished: finish()
        onEditingCanceled: {
            text = root.text
            root.edition = false
        }
        onActiveFocusChanged: if (!activeFocus) finish()
    }
    Image {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 16; height: 16
        visible: hover.hovered || root.edition
        source: visible ? "qrc:/poi/icons/edit.png" : ""
    }
}
