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
    property color backgroundColor: palette.window
    signal editingFinished()
    height: Math.max(30, Math.min(150, area.contentHeight + area.topPadding + area.bottomPadding + 10))
    implicitWidth: 200

    QQC.TextArea {
        id: area
        wrapMode: TextEdit.Wrap
        color: palette.windowText
        onEditingFinished: {
            root.editingFinished()
            if (root.identifier !== "")
                C.EventsManager.logEvent(root.identifier, text)
        }
        background: Rectangle {
            color: Qt.tint(root.backgroundColor, Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.2))
            border.width: area.activeFocus ? 1 : 0
            border.color: palette.windowText
        }
    }
}
