import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The opened flight's line in the window's bottom bar: the video time, the
// inspection, flight name and number, and the drone's id.
Row {
    id: root
    property FlightModel flight: null

    spacing: 20
    height: 30

    TextMetrics { id: timeWidth; text: "0:00.000 / 0:00.000" }

    Text {
        objectName: "videoTime"
        width: timeWidth.width + 10
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: root.flight ? root.flight.video.timePositionString + " / " + root.flight.video.durationString : ""
        color: palette.windowText
    }
    Text {
        objectName: "flightNames"
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: root.flight ? [root.flight.descriptor.inspectionName, root.flight.descriptor.flightName,
                             root.flight.descriptor.flightNumber].join("  ") : ""
        color: palette.windowText
    }
    Text {
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Drone ID:")
        color: palette.windowText
    }
    C.TextField {
        objectName: "droneId"
        width: 150
        height: root.height
        readOnly: true
        text: root.flight ? root.flight.robot.robotId : ""
    }
}
