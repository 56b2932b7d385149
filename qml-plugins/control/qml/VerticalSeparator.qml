import QtQuick

// A vertical rule with an optional label in its middle.
Item {
    id: root
    property string text
    property string source
    property color color: palette.text
    implicitWidth: Math.max(1, label.visible ? label.implicitWidth : 1)
    implicitHeight: 100

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: root.color
    }
    IconLabel {
        id: label
        visible: root.text !== "" || root.source !== ""
        anchors.centerIn: parent
        height: 20
        text: root.text
        source: root.source
        color: root.color
    }
}
