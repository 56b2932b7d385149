import QtQuick
import Control 1.0 as C

// A row of segments of equal width; one of them is current.
Row {
    id: root
    property string identifier
    property Item current: null
    property color color: palette.button
    property real segmentWidth: 30
    height: 30
    Component.onCompleted: if (current === null && children.length > 0) current = children[0]
    onCurrentChanged: if (identifier !== "") C.EventsManager.logEvent(identifier, "")
}
