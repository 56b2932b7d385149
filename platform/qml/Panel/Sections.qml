import QtQuick

// Sections (the default content) one under the other.
Column {
    width: parent ? parent.width : implicitWidth
    spacing: 10
}
