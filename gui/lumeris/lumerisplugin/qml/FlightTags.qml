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
    // The other tags are made only while they show: a grid holds many tiles,
    // and a flight shows few of them. A row lays out no empty loader.
    Loader {
        active: root.flightDesc !== null && root.flightDesc.hasThermal
        sourceComponent: FlightFeatureTag {
            objectName: "thermalTag"
            source: "qrc:/icons/thermal.png"
            tooltip: qsTr("Flight with Thermal sensor")
        }
    }
    Loader {
        active: root.flightDesc !== null && root.flightDesc.hasRadiation
        sourceComponent: FlightFeatureTag {
            objectName: "radiationTag"
            source: "qrc:/icons/rad.png"
            tooltip: qsTr("Flight with RAD sensor")
        }
    }
    Loader {
        active: root.flightDesc !== null && root.flightDesc.hasLidar
        sourceComponent: FlightFeatureTag {
            objectName: "lidarTag"
            source: "qrc:/icons/lidar.png"
            tooltip: qsTr("Flight with LIDAR")
        }
    }
    Loader {
        active: root.flightDesc !== null && root.flightDesc.isMapping
        sourceComponent: FlightFeatureTag {
            objectName: "mappingTag"
            source: "qrc:/icons/mapping.png"
            tooltip: qsTr("Flight with mapping delay")
        }
    }
    Loader {
        active: root.flightDesc !== null && root.flightDesc.hasMap
        sourceComponent: FlightFeatureTag {
            objectName: "mapTag"
            source: "qrc:/icons/map.png"
            tooltip: qsTr("Flight with map")
        }
    }
    Loader {
        active: root.flightDesc !== null && root.flightDesc.phase === FlightDescriptorModel.HandHeld
        sourceComponent: FlightFeatureTag {
            objectName: "handHeldTag"
            source: "qrc:/icons/handheld.png"
            tooltip: root.handHeldTooltip
        }
    }
}
