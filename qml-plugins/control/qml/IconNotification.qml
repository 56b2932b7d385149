import QtQuick
import Effects 1.0 as E

// An icon with a round badge holding `text` (no badge when it is empty).
// Under the badge the icon is cut out by a disc 2 larger than the badge, so
// a thin gap of whatever lies behind separates the two. Follows the
// collapsed state of the using document's `leftBar`.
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
        visible: !badge.visible
        collapsed: typeof leftBar !== "undefined" && leftBar ? leftBar.collapsed : false
    }
    Item {
        id: cut
        width: label.width
        height: label.height
        visible: false
        Rectangle {
            x: badge.x - 1
            y: badge.y - 1
            width: badge.width + 2
            height: width
            radius: width / 2
        }
    }
    E.Mask {
        width: label.width
        height: label.height
        visible: badge.visible
        source: label
        maskSource: cut
        invert: true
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
