import QtQuick

// A horizontal rule with an optional label in its middle.
Item {
    id: root
    property string text
    property string source
    property color color: palette.text
    readonly property bool labelled: text !== "" || source !== ""
    implicitHeight: Math.max(1, label.visible ? 20 : 1)
    implicitWidth: 100

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: 0
        width: root.labelled ? (root.width - label.width) / 2 - 5 : root.width
        height: 1
        color: root.color
    }
    IconLabel {
        id: label
        visible: root.labelled
        anchors.centerIn: parent
        height: 20
        text: root.text
        source: root.source
        color: root.color
    }
    Rectangle {
        visible: root.labelled
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        width: (root.width - label.width) / 2 - 5
        height: 1
        color: root.color
    }
}
