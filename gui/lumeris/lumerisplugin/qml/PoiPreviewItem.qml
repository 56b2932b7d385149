import QtQuick
import Control 1.0 as C
import Poi 1.0 as Poi
import Lumeris 1.0

// A point of interest on the flight's summary: its snapshots with their
// context pictures, its tags and its comment.
Chapter {
    id: root
    property string poiId
    property FlightModel flight: null
    property var poi: flight ? flight.createPointOfInterest(poiId, root) : null
    property bool loadImage: false

    title: poi ? poi.name : ""
    titleSize: 12

    // A local path as a file URL.
    function fileUrl(path) {
        return (String(path).charAt(0) === "/" ? "file://" : "file:///") + path
    }

    Flickable {
        objectName: "snapshotStrip"
        width: root.width
        height: 75
        contentWidth: strip.width
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        Row {
            id: strip
            height: 75
            spacing: 5
            Repeater {
                model: root.poi ? root.poi.snapshots.proxy : null
                delegate: Row {
                    id: shot
                    required property var modelData
                    height: 75
                    spacing: 5
                    Image {
                        objectName: "snapshotTile"
                        width: 75 * 16 / 9
                        height: 75
                        asynchronous: true
                        cache: false
                        fillMode: Image.PreserveAspectCrop
                        source: root.loadImage ? "image://snapshot/" + shot.modelData.tileId : ""
                    }
                    Repeater {
                        model: shot.modelData.contextPictures
                        delegate: Image {
                            required property string modelData
                            objectName: "contextPicture"
                            width: 75
                            height: 75
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                            source: root.loadImage ? root.fileUrl(modelData) : ""
                        }
                    }
                }
            }
        }
    }
    Poi.TagList {
        width: root.width
        poi: root.poi
    }
    Text {
        objectName: "comment"
        width: root.width
        text: root.poi ? root.poi.comment : ""
        font.pixelSize: 16
        wrapMode: Text.Wrap
        color: palette.windowText
    }
    Rectangle {
        width: root.width
        height: 1
        opacity: 0.2
        color: palette.windowText
    }
}
