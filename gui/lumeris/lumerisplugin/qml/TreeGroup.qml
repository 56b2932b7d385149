import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C

// One group of the map tree: a header (check box, title, open arrow) over
// content that folds away. The header's check box joins `group`, the button
// group of the enclosing entry; the check boxes of the content join this
// group's own button group, whose three-state value is tied both ways to the
// header's check box (a partly checked sub-group makes this one partly
// checked too). A group whose header is hidden hands its content to the
// enclosing group's button group.
Item {
    id: root
    property alias checkState: box.checkState
    property alias itemVisible: box.visible
    property color color: palette.windowText
    property T.ButtonGroup group: null
    property bool showHeader: true
    property bool showGroup: true
    property string title
    property bool opened: true
    property bool hasData: true
    // Ties the header's check box to the content's check boxes; off for an
    // entry whose check box stands for an object of its own.
    property bool followsContent: true
    // The button group that the check boxes of the content join.
    readonly property T.ButtonGroup contentGroup: showGroup ? ownGroup : group
    readonly property alias headerBox: box
    default property alias content: body.data

    implicitWidth: Math.max(header.visible ? header.implicitWidth : 0, body.x + body.implicitWidth)
    implicitHeight: (header.visible ? header.height : 0) + bodyHolder.height

    readonly property bool tied: followsContent && ownGroup.buttons.length > 0
    // The state of the content: checked or unchecked when all its check
    // boxes are, partly checked otherwise (a partly checked sub-group
    // included).
    readonly property int contentState: {
        var buttons = ownGroup.buttons
        var checked = 0
        var unchecked = 0
        for (var i = 0; i < buttons.length; ++i) {
            if (buttons[i].checkState === Qt.Checked)
                ++checked
            else if (buttons[i].checkState === Qt.Unchecked)
                ++unchecked
        }
        return checked === buttons.length ? Qt.Checked : unchecked === buttons.length ? Qt.Unchecked
                                                                                      : Qt.PartiallyChecked
    }
    // True while the header hands its state down to the content.
    property bool pushing: false
    onContentStateChanged: if (tied && !pushing) box.checkState = contentState
    onTiedChanged: if (tied) box.checkState = contentState

    // The check boxes of the content.
    T.ButtonGroup {
        id: ownGroup
        exclusive: false
    }

    Row {
        id: header
        visible: root.showGroup
        height: visible ? 30 : 0
        spacing: 4
        C.CheckBox {
            id: box
            objectName: "treeGroupCheckBox"
            width: 30
            height: 30
            color: root.color
            T.ButtonGroup.group: root.showGroup ? root.group : null
            nextCheckState: function() { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
            // A checked or unchecked header checks or unchecks the whole content.
            onCheckStateChanged: {
                if (!root.tied || root.pushing || checkState === Qt.PartiallyChecked || checkState === root.contentState)
                    return
                var checking = checkState === Qt.Checked
                root.pushing = true
                var buttons = ownGroup.buttons
                for (var i = 0; i < buttons.length; ++i)
                    buttons[i].checked = checking
                root.pushing = false
                checkState = root.contentState
            }
        }
        Text {
            text: root.title
            height: 30
            verticalAlignment: Text.AlignVCenter
            color: palette.windowText
            elide: Text.ElideRight
        }
        // Drawn in the text colour: it stands out from the panel on both palettes.
        C.ColorizedIcon {
            objectName: "treeGroupArrow"
            visible: root.hasData
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            source: "qrc:/icons/left-arrow.png"
            color: palette.windowText
            rotation: root.opened ? -90 : 0
            TapHandler { onTapped: root.opened = !root.opened }
        }
    }

    Item {
        id: bodyHolder
        y: header.height
        width: root.width
        height: root.opened ? body.implicitHeight : 0
        opacity: root.opened ? 1 : 0
        clip: true
        Column {
            id: body
            x: root.showGroup ? 10 : 0
            width: Math.max(0, root.width - x)
        }
    }
}
