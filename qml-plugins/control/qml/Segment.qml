import QtQuick

// One segment of a `Segments` row.
Button {
    id: root
    property var value
    property color color: parent && parent.color !== undefined ? parent.color : palette.button
    property int otherChildsCount: 0
    checkable: true
    radius: 0
    height: 30
    width: parent && parent.segmentWidth !== undefined ? parent.segmentWidth : implicitWidth
    checked: parent && parent.current === root
    onClicked: if (parent && parent.current !== undefined) parent.current = root
    Component.onCompleted: if (parent && parent.segmentWidth !== undefined) parent.segmentWidth = Math.max(parent.segmentWidth, implicitWidth)
    Rectangle {
        visible: root.parent && root.parent.children[0] !== root
        width: 1
        height: parent.height
        color: root.color
    }
}
