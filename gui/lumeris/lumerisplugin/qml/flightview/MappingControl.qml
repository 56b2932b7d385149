import QtQuick
import QtQuick.Layouts
import Control 1.0 as C
import Videodeck 1.0 as VD
import Lumeris 1.0

// Maps a time range of the flight, or sets the computer up for mapping
// while the mapping environment is not ready.
Item {
    id: root
    property var flightDesc: null
    property var map: null
    property var veldramodel: null
    property var flight: null
    property bool current: visible
    property var timeline: null
    property real maxTime: 1e9
    property real startTime: 0
    property real endTime: 0
    property real minimumDurationSec: 1.0
    readonly property real duration: flight && flight.video ? flight.video.duration : 0
    readonly property int envState: veldramodel ? veldramodel.mappingEnvSate : EnvForMapping.InstallRequired
    readonly property bool ready: envState === EnvForMapping.Ready
    // The maker's mapping back end runs only on Windows: elsewhere an
    // incompatible system is said plainly, with nothing to click.
    readonly property bool backendUnavailable: envState === EnvForMapping.KernelIncompatible
                                               && Qt.platform.os !== "windows"
    // Read again whenever the environment's state changes.
    readonly property bool automaticSetup: veldramodel ? (envState, veldramodel.automaticEnvironmentSetupAvailable()) : false
    readonly property alias rangeBar: rangeBar
    readonly property alias mapButton: mapButton
    readonly property alias inconsistentText: inconsistent
    readonly property alias setupButton: setupButton

    // Maps the range from `start` to `stop` (seconds): negatives become 0, a
    // stop beyond the duration the duration; a start after a stop that is
    // not 0 is refused with a message. The times go as whole seconds.
    function mapRange(start, stop) {
        start = Math.max(start, 0)
        stop = Math.min(Math.max(stop, 0), duration)
        if (start > stop && stop > 0) {
            inconsistent.visible = true
            return false
        }
        inconsistent.visible = false
        veldramodel.mapFlight(flightDesc.uuid, Math.trunc(start), Math.trunc(stop), 1, false, true)
        return true
    }

    function resetRange() {
        startTime = 0
        endTime = duration
    }

    onDurationChanged: resetRange()
    Component.onCompleted: resetRange()
    onEndTimeChanged: {
        rangeBar.end = endTime
        if (startTime > endTime - minimumDurationSec)
            startTime = endTime - minimumDurationSec
    }
    onStartTimeChanged: {
        rangeBar.start = startTime
        if (endTime < startTime + minimumDurationSec)
            endTime = startTime + minimumDurationSec
    }

    VD.RangeBar {
        id: rangeBar
        timeline: root.timeline
        visible: root.ready && root.current && root.timeline !== null
        from: 0
        to: root.duration
        onStartMoved: {
            if (start > root.endTime - 1)
                start = Math.max(root.endTime - 1, 0)
            root.startTime = Math.max(0, start)
        }
        onEndMoved: {
            if (end < root.startTime + 1)
                end = root.startTime + 1
            root.endTime = end
        }
    }

    ColumnLayout {
        id: mapping
        visible: root.ready
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        Row {
            spacing: 50
            TimeSetter {
                id: startSetter
                title: qsTr("Start at")
                tooltip: qsTr("Start time to map")
                value: root.startTime
                onUseCurrent: root.startTime = root.flight ? root.flight.currentVideoTimeDouble : 0
                onReset: root.startTime = 0
            }
            TimeSetter {
                id: stopSetter
                title: qsTr("Stop at")
                tooltip: qsTr("Stop time to map")
                value: root.endTime
                onUseCurrent: root.endTime = root.flight ? root.flight.currentVideoTimeDouble : 0
                onReset: root.endTime = root.duration
            }
        }
        MapButton {
            id: mapButton
            objectName: "mappingMapButton"
            identifier: "mapping_control_calibrate"
            descriptor: root.flightDesc
            veldramodel: root.veldramodel
            t3MapCondition: root.flight ? !root.flight.map.hasCartivaMap : false
            map: function() { root.mapRange(root.startTime, root.endTime) }
        }
        Text {
            id: inconsistent
            visible: false
            text: qsTr("Inconsistant start and stop time.")
            color: "orange"
        }
        Item { Layout.fillHeight: true }
    }

    ColumnLayout {
        id: setup
        visible: !root.ready
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        Text {
            id: setupText
            Layout.fillWidth: true
            color: palette.windowText
            wrapMode: Text.WordWrap
            text: root.envState === EnvForMapping.RebootRequired
                  ? qsTr("You need to reboot your computer to finilize the installation process.")
                  : root.backendUnavailable
                    ? qsTr("Mapping needs the maker's mapping back end, which does not run on this computer.")
                  : root.envState === EnvForMapping.KernelIncompatible
                    ? qsTr("The mapping engine requires at least Windows 10 Version 1903. Current version is %1. Please update through Windows Update, contact your system administrator or Korvane support.").arg(root.veldramodel ? root.veldramodel.currentWindowsVersion : "")
                    : qsTr("To get ready for mapping, Lumeris needs to setup your computer.")
        }
        C.Button {
            id: setupButton
            identifier: "mapping_control_setup_computer"
            flat: true
            visible: root.automaticSetup && !root.backendUnavailable
            enabled: root.envState !== EnvForMapping.Installing && root.envState !== EnvForMapping.KernelIncompatible
            text: root.envState === EnvForMapping.RebootRequired ? qsTr("Reboot")
                  : root.envState === EnvForMapping.KernelUpdateRequired ? qsTr("Update") : qsTr("Install")
            tooltip: root.envState === EnvForMapping.RebootRequired ? qsTr("Reboot required") : qsTr("Setup computer for mapping")
            onClicked: {
                if (root.envState === EnvForMapping.RebootRequired)
                    root.veldramodel.rebootComputer()
                else
                    root.veldramodel.setupEnvironmentForMapping()
            }
        }
        Column {
            id: manualSetup
            visible: !root.automaticSetup
            spacing: 6
            Text {
                color: palette.windowText
                text: qsTr("Docker needs to be installed manually.\nThe Docker install instructions can be fund here:")
            }
            Text {
                id: dockerLink
                objectName: "dockerLink"
                text: "<a href=\"https://docs.docker.com/engine/install/\">" + qsTr("Docker installation") + "</a>"
                color: "red"
                font.bold: true
                // Styled, not rich, text: rich text draws links in the
                // palette's link colour whatever linkColor says.
                textFormat: Text.StyledText
                linkColor: "red"
                onLinkActivated: function(link) { Qt.openUrlExternally(link) }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
