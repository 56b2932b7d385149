import QtQuick
import Control 1.0 as C

// A row of Control segments (the default content) under its title;
// `current` is the selected segment.
Column {
    id: root
    property alias title: label.text
    property alias current: row.current
    default property alias segments: row.data
    spacing: 4
    Text { id: label; color: palette.windowText; textFormat: Text.StyledText; visible: text !== "" }
    C.Segments { id: row }
}
