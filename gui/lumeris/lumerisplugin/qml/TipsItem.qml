import QtQuick
import Control 1.0 as C

// A tip: a picture (`iconSize` square, 100 by default) above a centred,
// wrapped title and a wrapped subtitle with its icon, all within the tip's
// width.
Column {
    id: root
    property url source
    property string title
    property string subtitle
    property url subtitleSource
    property bool colorizeSubtitle: true
    property real iconSize: 100
    spacing: 10
    width: 200

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.iconSize
        height: root.iconSize
        source: root.source
        sourceSize: Qt.size(200, 200)
        fillMode: Image.PreserveAspectFit
    }
    Text {
        width: root.width
        text: root.title
        color: palette.windowText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    Row {
        id: subtitleRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 5
        visible: root.subtitle !== "" || root.subtitleSource.toString() !== ""
        C.ColorizedIcon {
            id: subtitleIcon
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 18 : 0
            height: 18
            source: root.subtitleSource
            colorize: root.colorizeSubtitle
        }
        Text {
            width: Math.min(implicitWidth, root.width - (subtitleIcon.visible ? subtitleIcon.width + subtitleRow.spacing : 0))
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: root.subtitle
            color: palette.windowText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
