import QtQuick

// The text and background colours of one notification level.
Item {
    property color text: "black"
    property color background: "white"
}
