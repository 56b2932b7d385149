import QtQuick

// A list view that stops at its bounds.
ListView {
    boundsBehavior: Flickable.StopAtBounds
    flickDeceleration: 10000
}
