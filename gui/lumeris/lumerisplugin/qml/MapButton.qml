import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// Starts the mapping of one flight. Shown only where mapping can run and the
// flight can be mapped: a model-2 flight without map, or a model-3 flight
// whose firmware supports mapping and for which `t3MapCondition` holds.
C.Button {
    id: root
    property FlightDescriptorModel descriptor
    property VeldraModel veldramodel
    // What a click does; by default maps the whole flight.
    property var map: (function() { if (root.descriptor) root.descriptor.map() })
    property bool t3MapCondition: root.descriptor !== null && !root.descriptor.hasMap

    readonly property bool mapping: descriptor !== null && descriptor.mappingInProgress
    readonly property bool environmentReady: veldramodel !== null
                                             && veldramodel.mappingEnvSate === EnvForMapping.Ready
    readonly property bool mappable: descriptor !== null
        && ((descriptor.robotType === "Tarvo 2" && !descriptor.hasMap)
            || (descriptor.robotType === "Tarvo 3" && t3MapCondition && descriptor.canUseCartiva))

    text: mapping ? qsTr("Processing...") : qsTr("Map")
    tooltip: mapping ? qsTr("Mapping is currently in progress...") : qsTr("Start the mapping of the flight")
    enabled: !mapping
    visible: environmentReady && mappable
    source: "qrc:/icons/mapping.png"
    onClicked: root.map()
}
