import QtQuick
import QtQuick.Controls as QQC

// A split view whose panes collapse when narrower than their minimum ratio.
QQC.SplitView {
    id: root
    property var minimums: []
    property real handleWidth: 10
    property real handleDefaultX: -1

    onHandleWidthChanged: updateHandle()
    onResizingChanged: if (!resizing) updateHandle()

    function updateHandle() {
        var n = count
        if (resizing || n <= 1 || minimums.length < n)
            return
        for (var i = 0; i < n; ++i) {
            var pane = itemAt(i)
            if (pane.width >= minimums[i] * width || pane.width === 0)
                continue
            // The panes' widths follow their implicit widths (a pane's
            // attached preferred width cannot be reached from here).
            var share = pane.width / (n - 1)
            for (var j = 0; j < n; ++j) {
                if (j !== i)
                    itemAt(j).implicitWidth = itemAt(j).width + share
            }
            pane.implicitWidth = 0
            handleDefaultX = pane.x
            handleDefaultX = -1
        }
    }

    handle: Rectangle {
        implicitWidth: root.handleWidth
        color: QQC.SplitHandle.pressed ? palette.button : QQC.SplitHandle.hovered ? palette.highlight : palette.window
        Rectangle {
            anchors.centerIn: parent
            width: 4
            height: 40
            radius: 2
            color: palette.mid
        }
    }
}
