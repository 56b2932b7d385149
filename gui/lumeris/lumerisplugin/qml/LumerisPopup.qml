import QtQuick
import QtQuick.Controls
import Control 1.0 as C

// The application's message popup: modal, centred, closed only by its own
// buttons; the maker's logo in a circle on the left, the content in a column
// on the right.
Popup {
    id: root
    default property alias content: column.data
    readonly property alias column: column
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20

    background: Rectangle {
        color: palette.window
        border.color: palette.mid
        radius: 10
    }
    contentItem: Row {
        spacing: 20
        Rectangle {
            width: 80
            height: 80
            radius: 40
            color: palette.mid
            // Drawn in the text colour: it stands out from its disc on both palettes.
            C.ColorizedIcon {
                anchors.centerIn: parent
                width: 44
                height: 44
                source: "qrc:/icons/korvane.png"
                color: palette.windowText
                sourceSize: Qt.size(88, 88)
                fillMode: Image.PreserveAspectFit
            }
        }
        Column {
            id: column
            spacing: 15
        }
    }
}
