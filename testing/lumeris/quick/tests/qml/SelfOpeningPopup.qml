import QtQuick
import QtQuick.Controls

Popup {
    width: 200
    height: 100
    Component.onCompleted: open()
    Label { text: "opened" }
}
