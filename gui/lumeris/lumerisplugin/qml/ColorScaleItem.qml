import QtQuick

// A vertical colour scale from red (max) to blue (min) with its unit and
// ticks: one per power of ten in the logarithmic mode, five evenly spread
// in the linear one.
Item {
    id: root
    property real min: 0
    property real max: 100
    property bool isLogarithmic: true
    property real barWidth: 30
    property string unit

    readonly property real logMin: Math.log10(Math.max(min, 0.001))
    readonly property real logMax: Math.log10(Math.max(max, 0.001))
    // The ticks, each {value, y}.
    readonly property var ticks: {
        var made = []
        if (isLogarithmic) {
            var lineCount = Math.floor(logMax) - Math.floor(logMin)
            for (var i = 0; i < lineCount; ++i) {
                var exponent = Math.floor(logMin) + i + 1
                made.push({ value: Math.pow(10, exponent),
                            y: height - height * (exponent - logMin) / (logMax - logMin) })
            }
        } else {
            for (var j = 0; j <= 4; ++j)
                made.push({ value: min + (4 - j) * (max - min) / 4, y: j * height / 4 })
        }
        return made
    }

    implicitWidth: unitText.width + barWidth + 60

    Text {
        id: unitText
        objectName: "unit"
        anchors.verticalCenter: bar.verticalCenter
        text: root.unit
        color: palette.windowText
    }
    Rectangle {
        id: bar
        x: unitText.width + 5
        width: root.barWidth
        height: root.height
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#ff0000" }
            GradientStop { position: 0.25; color: "#ffff00" }
            GradientStop { position: 0.5; color: "#00ff00" }
            GradientStop { position: 0.75; color: "#00ffff" }
            GradientStop { position: 1.0; color: "#0000ff" }
        }
    }
    Repeater {
        model: root.ticks
        delegate: Item {
            required property var modelData
            x: bar.x
            y: modelData.y
            Rectangle {
                width: root.barWidth + 5
                height: 1
                color: palette.windowText
            }
            Text {
                objectName: "tick"
                x: root.barWidth + 8
                y: -height / 2
                text: Number(parent.modelData.value).toLocaleString(Qt.locale("C"), "g", 6)
                color: palette.windowText
            }
        }
    }
}
