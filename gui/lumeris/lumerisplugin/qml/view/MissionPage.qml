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
            QQC.ScrollView {
                id: scroller
                width: (parent.width - parent.spacing) / 2
                height: parent.height
                contentWidth: availableWidth
                QQC.ScrollBar.vertical.policy: QQC.ScrollBar.AsNeeded
                clip: true

                Column {
                    width: scroller.availableWidth
                    spacing: 20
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
                        Repeater {
                            model: root.flight ? root.flight.pois.proxy : null
                            delegate: PoiPreviewItem {
                                required property string uid
                                width: parent ? parent.width : 0
                                flight: root.flight
                                poiId: uid
                                loadImage: root.visible
                            }
                        }
                    }
                }
            }
        }
    }
}
