import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// A spin box of real numbers: an integer spin box over `realValue` x
// 10^decimals, edited as text after a press.
T.SpinBox {
    id: root
    property string identifier
    property real realValue: 0
    property real realFrom: 0
    property real realTo: 100
    property int decimals: 0
    property real factor: Math.pow(10, decimals)
    property string suffix
    // The text colour of the palette the window's items inherit (the spin
    // box's own is the style's default whenever a Quick Controls style is
    // loaded).
    property color color: entry.palette.windowText
    property string tooltip
    property bool editingValue: false
    property bool ready: false
    signal editingFinished()
    signal editingCanceled()

    editable: true
    implicitWidth: 100
    implicitHeight: 30
    hoverEnabled: true
    // The text lies between the arrows, never over them: a press on an
    // arrow reaches the spin box, which steps the value.
    leftPadding: (mirrored ? up.indicator : down.indicator).width
    rightPadding: (mirrored ? down.indicator : up.indicator).width

    function numberOfCharacters() {
        function digits(n) {
            var count = 0
            n = Math.trunc(n)
            while (n !== 0 && count < 10) {
                n = Math.trunc(n / 10)
                ++count
            }
            return count
        }
        return (decimals > 0 ? decimals + 1 : 0) + Math.max(digits(realTo), digits(realFrom))
    }
    function applyReal() {
        from = Math.round(realFrom * factor)
        to = Math.round(realTo * factor)
        value = Math.round(realValue * factor)
    }
    function finishEntry() {
        var number = decimals > 0 ? parseFloat(entry.text) : parseInt(entry.text)
        editingValue = false
        if (!isNaN(number))
            realValue = number
    }

    Component.onCompleted: { applyReal(); ready = true }
    onRealFromChanged: if (ready) applyReal()
    onRealToChanged: if (ready) applyReal()
    onRealValueChanged: if (ready) value = Math.round(realValue * factor)
    onValueChanged: {
        if (!ready)
            return
        realValue = value / factor
        if (identifier !== "")
            C.EventsManager.logEvent(identifier, "")
    }

    textFromValue: function(value, locale) {
        var text = decimals > 0 ? Number(value / factor).toLocaleString(locale, 'f', decimals) : String(value)
        return suffix !== "" ? text + " " + suffix : text
    }
    valueFromText: function(text, locale) {
        return Math.round((decimals > 0 ? parseFloat(text) : parseInt(text)) * factor)
    }

    Keys.onReturnPressed: { finishEntry(); editingFinished() }
    Keys.onEnterPressed: { finishEntry(); editingFinished() }
    Keys.onEscapePressed: { editingValue = false; editingCanceled() }
    function stepBy(step) {
        value = Math.max(Math.min(from, to), Math.min(Math.max(from, to), value + step))
    }
    Keys.onLeftPressed: stepBy(-1)
    Keys.onDownPressed: stepBy(-1)
    Keys.onRightPressed: stepBy(1)
    Keys.onUpPressed: stepBy(1)

    contentItem: TextInput {
        id: entry
        text: root.textFromValue(root.value, root.locale)
        readOnly: !root.editingValue
        color: root.color
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        validator: DoubleValidator {
            bottom: Math.min(root.realFrom, root.realTo)
            top: Math.max(root.realFrom, root.realTo)
            notation: DoubleValidator.StandardNotation
            locale: root.locale.name
        }
        Rectangle {
            anchors.fill: parent
            visible: root.editingValue
            color: "transparent"
            border.color: palette.highlight
        }
        Keys.onLeftPressed: root.stepBy(-1)
        Keys.onDownPressed: root.stepBy(-1)
        Keys.onRightPressed: root.stepBy(1)
        Keys.onUpPressed: root.stepBy(1)
        Keys.onReturnPressed: { root.finishEntry(); root.editingFinished() }
        Keys.onEnterPressed: { root.finishEntry(); root.editingFinished() }
        Keys.onEscapePressed: { root.editingValue = false; root.editingCanceled() }
        TapHandler { onTapped: { root.editingValue = true; entry.forceActiveFocus() } }
        onEditingFinished: if (root.editingValue) root.finishEntry()
    }
    up.indicator: ColorizedIcon {
        x: root.mirrored ? 0 : root.width - width
        height: root.height
        width: 16
        visible: root.enabled
        source: "qrc:/icons/right-arrow.png"
        color: root.color
    }
    down.indicator: ColorizedIcon {
        x: root.mirrored ? root.width - width : 0
        height: root.height
        width: 16
        visible: root.enabled
        source: "qrc:/icons/left-arrow.png"
        color: root.color
    }
    background: Item {}
    ToolTip { target: root; text: root.tooltip }
}
