import QtQuick

// An element on a Timeline, at `time` (seconds on the video's timeline),
// centred on that time. Elements are the Timeline's children, or made by
// its `model` and `delegate`; their parent is the timeline's element band
// (`height` is the band's height to take). `selected` is the element's own
// mark for the views. `nearView` tells whether the element lies on the part
// of the timeline shown or near it (always true outside a timeline): make
// what is heavy to show only while it does.
Item {
    id: root
    property real time: 0
    property bool selected: false
    readonly property var band: parent
    readonly property bool nearView: !band || band.shownFrom === undefined
                                     || (x + width >= band.shownFrom && x <= band.shownTo)

    x: band && band.xAt ? band.xAt(time) - width / 2 : 0
}
