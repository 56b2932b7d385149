import QtQuick
import Lumeris 1.0

// The content tags of a flight, as the list row and the tile show them.
Row {
    id: root
    property FlightDescriptorModel flightDesc
    property string handHeldTooltip: qsTr("Hand held mapping")
    spacing: 5

    FlightFeatureTag {
        objectName: "droneTag"
        source: root.flightDesc && root.flightDesc.robotType === "Tarvo 3" ? "qrc:/images/tarvo3.png"
                                                                            : "qrc:/images/tarvo2.png"
        colorize: false
        text: root.flightDesc && root.flightDesc.robot !== "" ? root.flightDesc.robot : qsTr("unknown")
    }
    FlightFeatureTag {
        objectName: "thermalTag"
        visible: root.flightDesc !== null && root.flightDesc.hasThermal
        source: "qrc:/icons/thermal.png"
        tooltip: qsTr("Flight with Thermal sensor")
    }
    FlightFeatureTag {
        objectName: "radiationTag"
        visible: root.flightDesc !== null && root.flightDesc.hasRadiation
        source: "qrc:/icons/rad.png"
        tooltip: qsTr("Flight with RAD sensor")
    }
    FlightFeatureTag {
        objectName: "lidarTag"
        visible: root.flightDesc !== null && root.flightDesc.hasLidar
        source: "qrc:/icons/lidar.png"
        tooltip: qsTr("Flight with LIDAR")
    }
    FlightFeatureTag {
        objectName: "mappingTag"
        visible: root.flightDesc !== null && root.flightDesc.isMapping
        source: "qrc:/icons/mapping.png"
        tooltip: qsTr("Flight with mapping delay")
    }
    FlightFeatureTag {
        objectName: "mapTag"
        visible: root.flightDesc !== null && root.flightDesc.hasMap
        source: "qrc:/icons/map.png"
        tooltip: qsTr("Flight with map")
    }
    FlightFeatureTag {
        objectName: "handHeldTag"
        visible: root.flightDesc !== null && root.flightDesc.phase === FlightDescriptorModel.HandHeld
        source: "qrc:/icons/handheld.png"
        tooltip: root.handHeldTooltip
    }
}
