import QtQuick
import QtQuick.Controls

Popup {
    width: 100
    height: 50
    Component.onCompleted: open()
}
