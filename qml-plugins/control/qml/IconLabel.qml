import QtQuick

// An icon tinted with the text colour beside an elided text.
Row {
    id: root
    property alias source: icon.source
    property string text
    property color color: palette.windowText
    property font font
    property bool collapsed: false
    property real textWidth: -1
    // The widest the whole label may be (negative: no bound): a longer text
    // is cut short with an ellipsis. `textWidth`, when set, holds over it.
    property real maximumWidth: -1
    property int textAlignment: Text.AlignLeft
    property alias colorize: icon.colorize
    spacing: 5

    ColorizedIcon {
        id: icon
        height: Math.max(0, root.height - 2)
        anchors.verticalCenter: parent.verticalCenter
        color: root.color
    }
    Text {
        id: label
        visible: !root.collapsed && root.text !== ""
        text: root.text
        color: root.color
        font: root.font
        elide: Text.ElideRight
        width: root.textWidth >= 0 ? root.textWidth
             : root.maximumWidth >= 0 ? Math.max(0, Math.min(implicitWidth, root.maximumWidth
                                                              - (icon.visible ? icon.width + root.spacing : 0)))
             : implicitWidth
        horizontalAlignment: root.textAlignment
        anchors.verticalCenter: parent.verticalCenter
    }
}
