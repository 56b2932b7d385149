import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C
import Videodeck 1.0 as V

// A snapshot's tile on the timeline, at the snapshot's time on the video:
// its picture, a busy indicator while the picture may still come ("No
// picture", or why it is not shown, once it will not), and the point's name
// at the bottom. A left
// click selects it; the Delete key or the context menu removes the snapshot.
V.TimelineElement {
    id: root
    property QtObject snapshot
    property bool showDescription: true
    property bool hovered: tileHover.hovered
    property string text: snapshot ? snapshot.text : ""
    property real videoOffset: 0
    // Once the tile has been on screen, its picture is asked for while it
    // lies near the timeline's view: a timeline of hundreds of points, or
    // one on a page not shown, asks for no picture that nobody sees.
    property bool seen: false
    readonly property string source: seen && nearView && snapshot && snapshot.pictureShown
                                     ? "image://snapshot/" + snapshot.tileId : ""
    signal clicked()

    time: snapshot ? snapshot.logTime - videoOffset : 0
    implicitWidth: 100
    width: implicitWidth
    height: parent ? parent.height : 0
    z: hovered ? 100 : 0

    Binding on seen {
        when: root.visible
        value: true
        restoreMode: Binding.RestoreNone
    }

    onActiveFocusChanged: if (!activeFocus) selected = false
    Keys.onDeletePressed: if (selected && snapshot) snapshot.remove()

    HoverHandler { id: tileHover }
    // What the tile shows is made only near the view.
    Loader {
        anchors.fill: parent
        active: root.nearView
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                color: palette.mid
            }
            Image {
                id: picture
                anchors.fill: parent
                cache: false
                fillMode: Image.PreserveAspectCrop
                clip: true
                sourceSize: Qt.size(Math.max(1, root.width), Math.max(1, root.height))
                // Asked for only when there is a picture to show: its arrival
                // renews the tile id.
                source: root.source
            }
            Rectangle {
                anchors.fill: parent
                visible: picture.status !== Image.Ready
                color: palette.mid
                border.color: palette.window
                C.BusyIndicator {
                    id: busy
                    objectName: "pictureBusy"
                    anchors.centerIn: parent
                    width: root.height / 2
                    height: root.height / 2
                    running: parent.visible
                             && (picture.status === Image.Loading
                                 || (root.snapshot !== null && root.snapshot.pictureAwaited))
                }
                Text {
                    objectName: "noPicture"
                    anchors.centerIn: parent
                    width: parent.width - 4
                    visible: parent.visible && !busy.running
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.snapshot && root.snapshot.pictureNote !== "" ? root.snapshot.pictureNote : qsTr("No picture")
                    color: palette.windowText
                    font.pixelSize: 10
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: description.height
                visible: description.visible
                color: palette.window
                opacity: 0.8
            }
            Text {
                id: description
                anchors.bottom: parent.bottom
                width: parent.width
                visible: root.showDescription && text !== ""
                padding: 3
                wrapMode: Text.WordWrap
                color: palette.windowText
                text: root.text
            }
            Rectangle {
                anchors.fill: parent
                visible: root.hovered
                color: "transparent"
                border.width: 1
                border.color: palette.windowText
            }
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => {
                    if (mouse.button === Qt.RightButton) {
                        menu.popup()
                        return
                    }
                    root.forceActiveFocus()
                    root.clicked()
                    root.selected = true
                }
            }
            C.Menu {
                id: menu
                QQC.Action {
                    text: qsTr("Delete")
                    onTriggered: if (root.snapshot) root.snapshot.remove()
                }
            }
        }
    }
}
