import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A combo box over list models (with get()), arrays or plain models; `value`
// follows the selected row and each change of the row is logged.
T.ComboBox {
    id: root
    property string identifier
    property var value
    property string tooltipRole
    property string tooltip
    property real effectiveWidth: 0
    property bool ready: false
    readonly property bool hasGet: model !== undefined && model !== null && typeof model.get === "function"

    implicitWidth: Math.max(50, effectiveWidth)
    implicitHeight: 30
    hoverEnabled: true

    function rowAt(i) {
        if (hasGet)
            return model.get(i)
        if (Array.isArray(model))
            return model[i]
        return undefined
    }
    function valueAt(i) {
        var row = rowAt(i)
        if (hasGet && row && row.modelData !== undefined)
            return row.modelData
        if (!hasGet && Array.isArray(model) && i >= 0 && i < model.length)
            return model[i]
        return row
    }
    function rowText(i) {
        var row = rowAt(i)
        if (hasGet && row && row.text !== undefined)
            return row.text
        return root.textAt(i)
    }

    Component.onCompleted: {
        if (hasGet)
            value = valueAt(currentIndex)
        ready = true
    }
    onCurrentIndexChanged: {
        if (!ready)
            return
        value = valueAt(currentIndex)
        if (identifier !== "")
            C.EventsManager.logEvent(identifier, "")
    }

    delegate: T.ItemDelegate {
        id: row
        required property int index
        required property var model
        width: ListView.view ? ListView.view.width : root.width
        height: 30
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        readonly property var roleText: root.textRole !== ""
            ? (Array.isArray(root.model) ? root.model[index][root.textRole] : model[root.textRole])
            : model.modelData
        contentItem: Text {
            text: row.roleText === undefined ? "" : row.roleText
            color: row.highlighted && row.model.textcolor !== undefined ? row.model.textcolor : palette.windowText
            verticalAlignment: Text.AlignVCenter
            leftPadding: 5
            Component.onCompleted: root.effectiveWidth = Math.max(root.effectiveWidth, implicitWidth + 60)
        }
        background: Rectangle {
            color: row.model.color !== undefined ? row.model.color : palette.button
            opacity: root.currentIndex === row.index ? (row.hovered ? 0.8 : 1) : (row.hovered ? 0.2 : 0)
        }
        ToolTip {
            target: row
            delay: 500
            text: root.tooltipRole !== "" && row.model[root.tooltipRole] !== undefined ? row.model[root.tooltipRole] : ""
        }
    }

    indicator: Canvas {
        x: root.width - width - 8
        y: (root.height - height) / 2
        width: 12
        height: 8
        contextType: "2d"
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = palette.windowText
            ctx.fill()
        }
    }
    contentItem: Text {
        leftPadding: 8
        rightPadding: 24
        text: root.hasGet && root.count > 0 && root.rowAt(root.currentIndex) && root.rowAt(root.currentIndex).text !== undefined
              ? root.rowAt(root.currentIndex).text : root.displayText
        color: root.hasGet && root.rowAt(root.currentIndex) && root.rowAt(root.currentIndex).textcolor !== undefined
               ? root.rowAt(root.currentIndex).textcolor : palette.windowText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Component.onCompleted: root.effectiveWidth = Math.max(root.effectiveWidth, implicitWidth + 60)
    }
    background: Rectangle {
        color: "transparent"
        border.color: palette.windowText
        border.width: root.visualFocus ? 10 : 1
    }
    popup: T.Popup {
        y: root.height
        width: root.width
        implicitHeight: contentItem.implicitHeight
        padding: 0
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
        }
        background: Rectangle { color: palette.window; border.color: palette.windowText }
    }
    // Made while hovered only: a tool tip is a pop-up of its own.
    Loader {
        active: root.hovered && root.tooltip !== ""
        sourceComponent: Item {
            ToolTip { target: root; text: root.tooltip }
        }
    }
}
