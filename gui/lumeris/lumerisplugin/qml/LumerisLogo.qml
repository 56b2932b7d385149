import QtQuick
import Control 1.0 as C

// The product mark: the coloured icon and "LUMERIS" (plus " " and
// `extraText`), with an optional small `tag` cut out of the icon's lower
// right corner.
Item {
    id: root
    property string extraText
    property string tag
    property color color: palette.windowText
    readonly property alias text: label
    implicitWidth: row.implicitWidth
    implicitHeight: 50

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            width: 45
            height: 45
            anchors.verticalCenter: parent.verticalCenter
            C.ColorizedIcon {
                anchors.fill: parent
                source: "qrc:/icons/lumeris.svg"
                sourceSize: Qt.size(90, 90)
                color: root.color
            }
            Rectangle {
                objectName: "tag"
                visible: root.tag !== ""
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: -4
                width: tagText.implicitWidth + 6
                height: tagText.implicitHeight + 2
                radius: height / 2
                color: root.color
                border.width: 2
                border.color: palette.window
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    text: root.tag
                    font.pointSize: 6
                    font.bold: true
                    color: palette.window
                }
            }
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: "LUMERIS" + (root.extraText !== "" ? " " + root.extraText : "")
            color: root.color
            font.pointSize: 20
            font.weight: Font.Black
            font.capitalization: Font.AllUppercase
        }
    }
}
