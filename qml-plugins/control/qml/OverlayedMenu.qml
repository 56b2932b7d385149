import QtQuick
import QtQuick.Controls as QQC
import Effects 1.0 as E

// A vertical pill of `OverlayedButton`s on an acrylic backdrop under a dark
// shade, their icons light whatever the palette: the picture behind is not
// ours, and light icons on that shade read over any picture, black or
// white. When the buttons need more height than the menu has, the rows that
// do not fit move into the pop-up of a last "more" button. The backdrop is a
// blurred copy of `background`, or, when `frost` is set (a texture provider
// of a blurred picture, such as a `Frost`, laid over `frostItem`), its part
// of that shared picture.
Item {
    id: root
    property Item current: null
    property real elementWidth: 30
    property real elementHeight: 35
    property Item background
    property Item frost: null
    property Item frostItem: null
    // Black at 0.6 leaves at most 40 % of a white picture behind an icon.
    readonly property color shade: Qt.rgba(0, 0, 0, 0.6)
    readonly property color iconColor: "white"
    default property list<Item> buttons
    readonly property int rows: Math.floor(height / elementHeight) - 1
    readonly property var entries: {
        var list = []
        for (var i = 0; i < buttons.length; ++i)
            list.push(buttons[i])
        return list
    }
    readonly property bool overflowing: entries.length * elementHeight > rows * elementHeight
    readonly property int shownCount: overflowing ? Math.max(0, rows) : entries.length
    readonly property var overflow: overflowing ? entries.slice(shownCount) : []
    implicitWidth: elementWidth
    width: elementWidth

    Item { id: holder; visible: false }

    Item {
        id: pill
        width: root.width
        height: column.height
        Loader {
            anchors.fill: parent
            sourceComponent: root.frost ? sharedBackdrop : ownBackdrop
        }
        Component {
            id: ownBackdrop
            Item {
                E.Acrylic {
                    id: acrylic
                    anchors.fill: parent
                    visible: false
                    source: root.background
                    rect: root.background ? root.mapToItem(root.background, 0, 0, pill.width, pill.height)
                                          : Qt.rect(0, 0, 0, 0)
                }
                Rectangle { id: shape; anchors.fill: parent; radius: width / 2; visible: false }
                E.Mask { anchors.fill: parent; source: acrylic; maskSource: shape }
            }
        }
        Component {
            id: sharedBackdrop
            FrostedPart {
                objectName: "menuBackdrop"
                source: root.frost
                radius: width / 2
                area: {
                    const under = root.frostItem
                    if (!under || under.width <= 0 || under.height <= 0)
                        return Qt.rect(0, 0, 0, 0)
                    const r = mapToItem(under, 0, 0, width, height)
                    // Read again when the menu moves in its parent.
                    void (root.x + root.y)
                    return Qt.rect(r.x / under.width, r.y / under.height, r.width / under.width,
                                   r.height / under.height)
                }
            }
        }
        Rectangle { anchors.fill: parent; radius: width / 2; color: root.shade }
        Rectangle { anchors.fill: parent; radius: width / 2; color: "transparent"; border.color: palette.window }
    }
    Column {
        id: column
    }
    Component.onCompleted: layout()
    OverlayedButton {
        id: moreButton
        menu: root
        visible: root.overflowing
        source: "qrc:/icons/more.png"
        height: root.elementHeight
        index: root.shownCount
        rowCount: root.shownCount + 1
        background: root.background
        Item {
            width: 35 * root.overflow.length
            height: 35
            clip: true
            Row {
                anchors.right: parent.right
                Repeater {
                    model: root.overflow
                    delegate: Item {
                        required property var modelData
                        width: 35; height: 35
                        ColorizedIcon { anchors.centerIn: parent; width: 20; height: 20; source: parent.modelData.source }
                        MouseArea { anchors.fill: parent; onClicked: parent.modelData.clicked() }
                    }
                }
            }
        }
    }
    onShownCountChanged: layout()
    function layout() {
        for (var i = 0; i < entries.length; ++i) {
            var button = entries[i]
            button.menu = root
            button.index = i
            button.rowCount = shownCount + (overflowing ? 1 : 0)
            button.parent = i < shownCount ? column : holder
        }
        moreButton.parent = overflowing ? column : holder
    }
}
