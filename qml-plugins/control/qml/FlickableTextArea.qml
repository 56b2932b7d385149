import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A scrolling text area between 30 and 150 high.
ScrollView {
    id: root
    property string identifier
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias color: area.color
    property alias wrapMode: area.wrapMode
    // The palette of the item it sits in: a Quick Controls area's own
    // palette may keep the style's colours where its window marks none.
    readonly property var colors: parent ? parent.palette : palette
    property color backgroundColor: colors.window
    signal editingFinished()
    height: Math.max(30, Math.min(150, area.contentHeight + area.topPadding + area.bottomPadding + 10))
    implicitWidth: 200

    QQC.TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        color: root.colors.windowText
        placeholderTextColor: root.colors.placeholderText
        onEditingFinished: {
            root.editingFinished()
            if (root.identifier !== "")
                C.EventsManager.logEvent(root.identifier, text)
        }
        background: Rectangle {
            color: Qt.tint(root.backgroundColor, Qt.rgba(root.colors.windowText.r, root.colors.windowText.g,
                                                         root.colors.windowText.b, 0.2))
            border.width: area.activeFocus ? 1 : 0
            border.color: root.colors.windowText
        }
    }
}
