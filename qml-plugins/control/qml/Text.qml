import QtQuick

// A centred text in the window text colour; at least `minHeight` high.
Item {
    id: root
    property alias text: label.text
    property alias color: label.color
    property alias font: label.font
    property alias wrapMode: label.wrapMode
    property alias elide: label.elide
    property alias horizontalAlignment: label.horizontalAlignment
    property alias verticalAlignment: label.verticalAlignment
    property alias textWidth: label.contentWidth
    property alias paintedWidth: label.paintedWidth
    property real minHeight: 0
    implicitWidth: label.implicitWidth
    implicitHeight: Math.max(minHeight, label.implicitHeight)

    Text {
        id: label
        anchors.fill: parent
        color: palette.windowText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
