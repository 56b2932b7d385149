import QtQuick
import QtQuick.Layouts
import Videodeck 1.0 as V

// The control bar of a video (`video`, a VideoModel): step back, play or
// pause, step forward, the time "position / duration", then the buttons
// given as children (at the right).
// Keyboard shortcuts, active while `shortcutsEnabled`: Space plays or
// pauses; Left and Right step back and forward by `stepSec`, with Shift by
// `longStepSec`; Home goes to the start and End to the end.
Rectangle {
    id: root
    property V.VideoModel video: null
    property bool shortcutsEnabled: true
    property real stepSec: 1
    property real longStepSec: 10
    default property alias buttons: extraButtons.data
    readonly property bool playing: controls.playing

    function togglePlay() { controls.togglePlay() }
    function stepBy(seconds) { controls.stepBy(seconds) }

    implicitHeight: 40
    implicitWidth: layout.implicitWidth
    color: palette.window

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 8

        PlaybackControls {
            id: controls
            video: root.video
            stepSec: root.stepSec
            height: 30
        }
        // A plain text: it takes the palette of the items around it, where
        // a Quick Controls label's own palette may keep the style's colours.
        Text {
            objectName: "timeText"
            text: root.video ? root.video.timePositionString + " / " + root.video.durationString : ""
            color: palette.windowText
        }
        Item {
            Layout.fillWidth: true
        }
        Row {
            id: extraButtons
            spacing: 4
        }
    }

    readonly property bool keysActive: shortcutsEnabled && video !== null
    Shortcut {
        sequence: "Space"
        enabled: root.keysActive
        onActivated: root.togglePlay()
    }
    Shortcut {
        sequence: "Left"
        enabled: root.keysActive
        onActivated: root.stepBy(-root.stepSec)
    }
    Shortcut {
        sequence: "Right"
        enabled: root.keysActive
        onActivated: root.stepBy(root.stepSec)
    }
    Shortcut {
        sequence: "Shift+Left"
        enabled: root.keysActive
        onActivated: root.stepBy(-root.longStepSec)
    }
    Shortcut {
        sequence: "Shift+Right"
        enabled: root.keysActive
        onActivated: root.stepBy(root.longStepSec)
    }
    Shortcut {
        sequence: "Home"
        enabled: root.keysActive
        onActivated: root.video.seek(0)
    }
    Shortcut {
        sequence: "End"
        enabled: root.keysActive
        onActivated: root.video.seek(root.video.duration)
    }
}
