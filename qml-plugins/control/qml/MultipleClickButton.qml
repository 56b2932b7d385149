import QtQuick

// A button that reacts only to the count-th tap of a quick series, with any
// mouse button. The taps are counted above the button, which takes the
// presses itself (only passive grabs reach a handler under it).
Button {
    id: root
    property int count: 3
    checkable: false
    manualClick: true

    Item {
        anchors.fill: parent
        z: 1
        TapHandler {
            acceptedButtons: Qt.AllButtons
            onTapCountChanged: {
                if (tapCount === root.count)
                    root.clicked()
            }
        }
    }
}
