import QtQuick

// A button that reacts only to the count-th tap of a quick series, with any
// mouse button.
Button {
    id: root
    property int count: 3
    checkable: false
    manualClick: true

    TapHandler {
        acceptedButtons: Qt.AllButtons
        onTapCountChanged: {
            if (tapCount === root.count)
                root.clicked()
        }
    }
}
