import QtQuick

// An 80 wide column of navigation buttons.
Rectangle {
    id: root
    default property alias content: column.data
    width: 80
    implicitWidth: 80
    color: palette.base
    Column {
        id: column
        width: parent.width
    }
}
