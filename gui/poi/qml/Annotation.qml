import QtQuick

// What point and line annotations share: a hover area over the drawn label
// that opens the annotation's editor, and, while the annotation still lacks
// points (`ready` false), an area over the whole picture that asks for them
// with a hint and emits `clicked()` on every click.
Item {
    id: root
    property alias background: popup.source
    property real popupX: 0
    property real popupY: 0
    property real defaultPopupX: 0
    property real defaultPopupY: 0
    property rect boundingRect
    property alias popup: popup
    property alias text: hint.text
    property alias addPointArea: addPointArea
    // Set by the kinds: whether every point of the annotation is defined.
    property bool ready: true
    signal clicked()

    // Opens the editor with its top-right corner at (x + 1, y - 1).
    function openPopup(x, y) {
        popupX = x
        popupY = y
        popup.x = x - popup.width + 1
        popup.y = y - 1
        popup.open()
    }

    MouseArea {
        objectName: "labelArea"
        x: root.boundingRect.x
        y: root.boundingRect.y
        width: root.boundingRect.width
        height: root.boundingRect.height
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.openPopup(root.defaultPopupX, root.defaultPopupY)
    }
    MouseArea {
        id: addPointArea
        objectName: "addPointArea"
        anchors.fill: parent
        z: 1
        enabled: !root.ready
        visible: !root.ready
        cursorShape: Qt.CrossCursor
        onClicked: root.clicked()
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            width: hint.implicitWidth + 10
            height: hint.implicitHeight + 6
            color: palette.window
            Text {
                id: hint
                anchors.centerIn: parent
                color: palette.windowText
            }
        }
    }
    AnnotationEditorPopup {
        id: popup
    }
}
