import QtQuick
import Control 1.0 as C

// A time in seconds shown as minutes, seconds and milliseconds (the hours
// are not shown), with a reset button and "Use current time".
Row {
    id: root
    property real value: 0
    property string title
    property string tooltip
    readonly property string text: format(value)
    signal reset()
    signal useCurrent()

    function format(seconds) {
        var millis = Math.round(Math.max(0, seconds) * 1000)
        var minutes = Math.floor(millis / 60000) % 60
        var secs = Math.floor(millis / 1000) % 60
        var rest = millis % 1000
        function pad(number, width) {
            var digits = String(number)
            while (digits.length < width)
                digits = "0" + digits
            return digits
        }
        return pad(minutes, 2) + ":" + pad(secs, 2) + "." + pad(rest, 3)
    }

    spacing: 10
    height: 34

    Text {
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: root.title
        font.bold: true
        color: palette.windowText
    }
    Text {
        id: shown
        objectName: "time"
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: root.text
        color: palette.windowText
        HoverHandler { id: hover }
        C.ToolTip { target: shown; text: root.tooltip; visible: hover.hovered && root.tooltip !== "" }
    }
    C.Button {
        objectName: "resetTime"
        identifier: "time_setter_reset_default"
        flat: true
        width: 34
        source: "qrc:/icons/button_icon_reset_defaults.png"
        tooltip: qsTr("Set the time to default position")
        onClicked: root.reset()
    }
    C.Button {
        objectName: "useCurrentTime"
        identifier: "time_setter_use_current"
        text: qsTr("Use current time")
        tooltip: qsTr("Set the time to current cursor position")
        onClicked: root.useCurrent()
    }
}
