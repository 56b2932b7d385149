import QtQuick
import Control 1.0 as C

// Titled segments (the title above them); `segments` holds Control segments.
Column {
    id: root
    property string title
    property alias current: row.current
    property alias identifier: row.identifier
    default property alias segments: row.data
    spacing: 4
    Text { text: root.title; color: palette.windowText; visible: text !== "" }
    C.Segments { id: row }
}
