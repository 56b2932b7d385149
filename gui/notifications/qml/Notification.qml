import QtQuick
import Control 1.0 as C

// A notification the user can acknowledge with its check-mark button (a
// picture in the notification's text colour: the fonts need not hold the
// glyph); extra items go before that button.
NotificationBase {
    id: root
    property bool ackable: true
    default property alias d: extras.data
    // Shadows the delegate's signal: only the acknowledge button emits it.
    signal clicked()
    hoverEnabled: true
    palette.button: colors.background
    palette.window: colors.background
    palette.mid: colors.background
    palette.highlight: colors.background
    palette.buttonText: colors.text
    palette.windowText: colors.text

    Row {
        id: extras
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }
    C.Button {
        id: ackButton
        objectName: "ackButton"
        source: "qrc:/icons/check.png"
        iconHeight: 16
        flat: true
        primary: false
        checkable: false
        identifier: "notification_ack"
        visible: root.ackable
        onClicked: root.clicked()
    }
}
