import QtQuick
import QtQuick.Shapes

// A drop zone for files and folders, with buttons to browse for them.
Item {
    id: root
    property string title
    property string subtitle
    property color color: palette.windowText
    property color colorHovering: palette.button
    property real radius: 40
    property bool browseFolder: true
    property bool browseFile: false
    property var nameFilters: [qsTr("All files (*)")]
    readonly property color currentColor: dropArea.containsDrag ? colorHovering : color
    signal accepted(var urls)
    implicitWidth: 400
    implicitHeight: 300

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 4
            strokeColor: root.currentColor
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [1, 4]
            startX: root.radius; startY: 0
            PathLine { x: root.width - root.radius; y: 0 }
            PathArc { x: root.width; y: root.radius; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: root.width; y: root.height - root.radius }
            PathArc { x: root.width - root.radius; y: root.height; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: root.radius; y: root.height }
            PathArc { x: 0; y: root.height - root.radius; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: 0; y: root.radius }
            PathArc { x: root.radius; y: 0; radiusX: root.radius; radiusY: root.radius }
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text { text: root.title; font.pointSize: 24; color: root.currentColor; anchors.horizontalCenter: parent.horizontalCenter }
        Text { text: root.subtitle; color: root.currentColor; anchors.horizontalCenter: parent.horizontalCenter }
        Separator { text: qsTr("or"); width: 200; color: root.currentColor; anchors.horizontalCenter: parent.horizontalCenter }
        Row {
            spacing: 10
            anchors.horizontalCenter: parent.horizontalCenter
            BrowseButton { visible: root.browseFolder; onAccepted: (folder) => root.accepted([folder]) }
            BrowseFileButton { visible: root.browseFile; nameFilters: root.nameFilters; onAccepted: (folder) => root.accepted([folder]) }
        }
    }
    DropArea {
        id: dropArea
        anchors.fill: parent
        onDropped: (drop) => root.accepted(drop.urls)
    }
}
