import QtQuick
import Control 1.0 as C
import Panel 1.0 as P

// The snapshots of a point of interest as a strip of tiles; the highlighted
// tile's snapshot is the point's current one.
Item {
    id: root
    property QtObject poi
    property bool tagEdition: false

    implicitWidth: 400
    implicitHeight: section.implicitHeight

    P.Section {
        id: section
        width: root.width
        title: qsTr("Point of interest")
        Rectangle {
            width: parent.width
            height: 50
            color: palette.window
            Rectangle {
                anchors.fill: parent
                anchors.margins: 5
                color: palette.mid
                C.ListView {
                    id: strip
                    objectName: "snapshotStrip"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 5
                    clip: true
                    model: root.poi ? root.poi.snapshots.proxy : null
                    delegate: PictureTile {
                        id: tile
                        readonly property bool highlighted: ListView.isCurrentItem
                        snapshot: model.modelData
                        showDescription: false
                        height: strip.height
                        onClicked: strip.currentIndex = index
                        onHighlightedChanged: {
                            if (snapshot)
                                snapshot.current = highlighted
                            if (highlighted && root.poi)
                                root.poi.currentSnapshot = snapshot
                        }
                        Rectangle {
                            anchors.fill: parent
                            visible: tile.highlighted
                            color: palette.button
                            opacity: 0.2
                        }
                    }
                }
            }
        }
    }
}
