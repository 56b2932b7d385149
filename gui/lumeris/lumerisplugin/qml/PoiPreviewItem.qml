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
                        id: tile
                        objectName: "snapshotTile"
                        width: 75 * 16 / 9
                        height: 75
                        asynchronous: true
                        cache: false
                        fillMode: Image.PreserveAspectCrop
                        clip: true
                        // Asked for only when there is a picture to show.
                        source: root.loadImage && shot.modelData.pictureShown
                                ? "image://snapshot/" + shot.modelData.tileId : ""
                        Text {
                            objectName: "snapshotNoPicture"
                            anchors.centerIn: parent
                            width: parent.width - 4
                            visible: shot.modelData.pictureNote !== ""
                                     || (parent.status === Image.Error && shot.modelData.pictureShown)
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: shot.modelData.pictureNote !== "" ? shot.modelData.pictureNote : qsTr("No picture")
                            color: palette.windowText
                            font.pixelSize: 10
                        }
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
                            clip: true
                            sourceSize: Qt.size(width, height)
                            source: root.loadImage ? Poi.PictureFiles.source(modelData) : ""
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
