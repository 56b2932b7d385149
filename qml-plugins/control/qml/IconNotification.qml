import QtQuick

// An icon with a round badge holding `text` (no badge when it is empty);
// follows the collapsed state of the using document's `leftBar`.
Item {
    id: root
    property alias source: label.source
    property string text
    readonly property real badgeSize: Math.max(badgeText.implicitHeight, badgeText.implicitWidth + 10)
    implicitWidth: label.implicitWidth
    implicitHeight: 25

    IconLabel {
        id: label
        height: root.height
        collapsed: typeof leftBar !== "undefined" && leftBar ? leftBar.collapsed : false
    }
    Rectangle {
        // The badge's own cut: a ring of the window colour 1 wider than the
        // badge hides the icon under it.
        visible: badge.visible
        anchors.centerIn: badge
        width: badge.width + 2
        height: width
        radius: width / 2
        color: palette.window
    }
    Rectangle {
        id: badge
        visible: root.text !== ""
        x: root.height * 0.75
        y: -5
        width: root.badgeSize
        height: root.badgeSize
        radius: width / 2
        color: palette.button
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: root.text
            font.pointSize: 8
            color: palette.buttonText
        }
    }
}
