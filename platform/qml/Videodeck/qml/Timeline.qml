import QtQuick
import QtQuick.Controls as QQC

// The timeline of a video, `duration` seconds long (`offset`, the video's
// offset on the flight log's clock, is kept for its elements), with a
// cursor at `currentTime`, a ruler of times ("m:ss") along the top and,
// below it, the band of TimelineElements (its children, or made by `model`
// and `delegate`). RangeBars whose `timeline` is this one are drawn on it.
// Elements learn whether they lie on the part shown or near it (their
// `nearView`), so that what is heavy to make, as a picture, is made only
// for those.
//
// The whole duration spans `zoom` widths of the timeline (1 to `maxZoom`);
// the wheel scrolls, with Ctrl it zooms around the mouse. `contentX` is the
// scroll position. The view follows the cursor when it leaves the view.
//
// A left press or drag on the timeline asks for that time:
// `seekAtTimeSec(timeSec)`. A right click asks for its time the same way,
// then opens `contextMenu` (a QtQuick Controls Menu) there, if any.
// xAt(timeSec) and timeAt(x) convert between times and x in the scrolled
// content (the times held within 0 and the duration).
Rectangle {
    id: root
    property real duration: 0
    property real offset: 0
    property real currentTime: 0
    property real zoom: 1
    property real maxZoom: 100
    property alias contentX: flick.contentX
    property var model: null
    property Component delegate: null
    property QQC.Menu contextMenu: null
    property real rulerHeight: 24
    default property alias elements: band.data
    readonly property alias rangeLayer: rangeLayer
    readonly property alias elementBand: band
    readonly property real contentWidth: Math.max(width, width * zoom)

    signal seekAtTimeSec(real timeSec)

    function xAt(timeSec) {
        if (duration <= 0)
            return 0
        return Math.min(duration, Math.max(0, timeSec)) / duration * contentWidth
    }
    function timeAt(contentX) {
        if (contentWidth <= 0)
            return 0
        return Math.min(duration, Math.max(0, contentX / contentWidth * duration))
    }
    // Zooms to the factor (held within 1 and maxZoom), keeping the time under
    // the view's x where it is.
    function zoomAround(factor, viewX) {
        const time = timeAt(flick.contentX + viewX)
        zoom = Math.min(maxZoom, Math.max(1, factor))
        scrollTo(xAt(time) - viewX)
    }
    function scrollTo(x) {
        flick.contentX = Math.min(Math.max(0, contentWidth - width), Math.max(0, x))
    }
    // The ruler's step in seconds: the first that keeps labels 80 apart.
    function tickStep() {
        const steps = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600]
        const perSecond = duration > 0 ? contentWidth / duration : 0
        for (const step of steps) {
            if (step * perSecond >= 80)
                return step
        }
        return 7200
    }
    function timeText(seconds) {
        const whole = Math.floor(seconds)
        const s = whole % 60
        return Math.floor(whole / 60) + ":" + (s < 10 ? "0" : "") + s
    }

    implicitHeight: 112
    color: palette.base
    clip: true

    onCurrentTimeChanged: {
        const x = xAt(currentTime)
        if (!scrubber.pressed && (x < flick.contentX || x > flick.contentX + width))
            scrollTo(x - width / 2)
    }
    onWidthChanged: scrollTo(flick.contentX)

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: root.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: false

        MouseArea {
            id: scrubber
            objectName: "scrubber"
            width: flick.contentWidth
            height: flick.height
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onPressed: (mouse) => {
                root.seekAtTimeSec(root.timeAt(mouse.x))
                if (mouse.button === Qt.RightButton && root.contextMenu) {
                    const point = mapToItem(root, mouse.x, mouse.y)
                    root.contextMenu.popup(root, point.x, point.y)
                }
            }
            onPositionChanged: (mouse) => {
                if (pressedButtons & Qt.LeftButton)
                    root.seekAtTimeSec(root.timeAt(mouse.x))
            }
            onWheel: (wheel) => {
                if (wheel.modifiers & Qt.ControlModifier)
                    root.zoomAround(root.zoom * (wheel.angleDelta.y > 0 ? 1.25 : 0.8), wheel.x - flick.contentX)
                else
                    root.scrollTo(flick.contentX - (wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x))
            }
        }

        Repeater {
            model: root.duration > 0 ? Math.floor(root.duration / root.tickStep()) + 1 : 0
            delegate: Item {
                required property int index
                readonly property real time: index * root.tickStep()
                x: root.xAt(time)
                height: root.rulerHeight
                Rectangle {
                    width: 1
                    height: 6
                    color: palette.text
                }
                Text {
                    x: 3
                    text: root.timeText(parent.time)
                    color: palette.text
                    font.pixelSize: 11
                }
            }
        }

        Item {
            id: band
            objectName: "elementBand"
            function xAt(timeSec) { return root.xAt(timeSec) }
            // The part of the band on screen, widened by a view's width on
            // each side.
            readonly property real shownFrom: flick.contentX - flick.width
            readonly property real shownTo: flick.contentX + 2 * flick.width
            y: root.rulerHeight + 16
            width: flick.contentWidth
            height: Math.max(0, flick.height - y - 2)

            Repeater {
                model: root.model
                delegate: root.delegate
            }
        }

        Item {
            id: rangeLayer
            width: flick.contentWidth
            height: flick.height
        }

        Rectangle {
            objectName: "cursor"
            x: root.xAt(root.currentTime) - 1
            z: 200
            width: 2
            height: flick.height
            color: palette.highlight
        }
    }
}
