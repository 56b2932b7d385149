import QtQuick

// Covers its parent while something runs: a title and a busy indicator
// with the progress in its middle. The covering is see-through; the texts
// over it are drawn whole.
Item {
    id: root
    property real progress: 0
    property alias backgroundOpacity: cover.opacity
    property string title
    anchors.fill: parent

    Rectangle {
        id: cover
        anchors.fill: parent
        color: palette.mid
        opacity: 0.6
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Column {
        anchors.centerIn: parent
        spacing: 20
        Text { text: root.title; font.pointSize: 14; anchors.horizontalCenter: parent.horizontalCenter; color: palette.windowText }
        BusyIndicator {
            width: 100; height: 100
            running: root.visible
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                anchors.centerIn: parent
                text: Math.round(root.progress) + "%"
                font.pointSize: 14
                color: palette.windowText
            }
        }
    }
}
