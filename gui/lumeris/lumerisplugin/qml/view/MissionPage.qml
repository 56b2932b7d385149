import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Lumeris 1.0

// The summary of an opened flight: the inspection's name and date, the map
// area on the left, the flight and its points of interest on the right.
Rectangle {
    id: root
    property FlightModel flight: null
    property VeldraModel veldramodel: null
    property alias mapview: mapArea
    signal flightSelected(string uuid)

    color: palette.window

    Chapter {
        id: head
        anchors.fill: parent
        anchors.margins: 20
        titleItem: Row {
            spacing: 20
            C.EditableText {
                objectName: "inspectionName"
                width: Math.max(200, implicitWidth)
                height: 40
                text: root.flight ? root.flight.descriptor.inspectionName : ""
                font.pixelSize: 32
                font.bold: true
                onTextEdited: function(newText) { root.flight.descriptor.inspectionName = newText }
            }
            Text {
                objectName: "inspectionDate"
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: root.flight ? root.flight.descriptor.date.toLocaleDateString(Qt.locale(), Locale.ShortFormat) : ""
                color: palette.windowText
            }
        }

        Row {
            width: head.width
            height: root.height - 120
            spacing: 20

            Rectangle {
                id: mapArea
                objectName: "summaryMapArea"
                width: (parent.width - parent.spacing) / 2
                height: parent.height
                color: palette.mid
                Text {
                    anchors.centerIn: parent
                    text: qsTr("No map generated yet !")
                    color: palette.windowText
                }
            }
            // The points are made as they come into view (or near it), so
            // that the pictures on screen are asked for first and a flight of
            // hundreds of points costs what a screen of them does.
            QQC.ScrollView {
                id: scroller
                width: (parent.width - parent.spacing) / 2
                height: parent.height
                QQC.ScrollBar.vertical.policy: QQC.ScrollBar.AsNeeded
                clip: true

                ListView {
                    id: points
                    objectName: "annotationList"
                    boundsBehavior: Flickable.StopAtBounds
                    cacheBuffer: 400
                    spacing: 10
                    model: root.flight ? root.flight.pois.proxy : null
                    // The head grows as the flight's preview is laid out: a
                    // list at its top stays there.
                    property bool atTop: true
                    onContentYChanged: atTop = contentY <= originY + 0.5
                    onOriginYChanged: if (atTop) contentY = originY
                    header: Column {
                        width: points.width
                        spacing: 20
                        bottomPadding: 10
                        Chapter {
                            width: parent.width
                            title: qsTr("Flights")
                            titleSize: 20
                            FlightPreviewDelegate {
                                objectName: "flightPreview"
                                width: parent ? parent.width : 0
                                flight: root.flight
                                veldramodel: root.veldramodel
                                onClicked: root.flightSelected(root.flight.descriptor.uuid)
                            }
                        }
                        Chapter {
                            objectName: "annotations"
                            width: parent.width
                            readonly property int count: root.flight ? root.flight.snapshots.count : 0
                            title: count + (count > 1 ? qsTr(" Annotations") : qsTr(" Annotation"))
                            titleSize: 20
                        }
                    }
                    delegate: PoiPreviewItem {
                        required property string uid
                        width: points.width
                        flight: root.flight
                        poiId: uid
                        loadImage: root.visible
                    }
                }
            }
        }
    }
}
