import QtQuick
import Control 1.0 as C

// A tip: a 100 x 100 picture above a centred, wrapped title and an icon
// label.
Column {
    id: root
    property url source
    property string title
    property string subtitle
    property url subtitleSource
    property bool colorizeSubtitle: true
    spacing: 10
    width: 200

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 100
        height: 100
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
    C.IconLabel {
        anchors.horizontalCenter: parent.horizontalCenter
        height: 20
        visible: root.subtitle !== "" || root.subtitleSource.toString() !== ""
        text: root.subtitle
        source: root.subtitleSource
        colorize: root.colorizeSubtitle
    }
}
