import QtQuick

// A grid view that stops at its bounds.
GridView {
    boundsBehavior: Flickable.StopAtBounds
    flickDeceleration: 10000
}
