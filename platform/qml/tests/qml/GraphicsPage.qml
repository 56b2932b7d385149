import QtQuick

Item {
    property var model
    property var group
    width: 200
    height: 40
}
