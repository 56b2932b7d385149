import QtQuick

// A column of sections.
Column {
    width: parent ? parent.width : implicitWidth
    spacing: 10
}
