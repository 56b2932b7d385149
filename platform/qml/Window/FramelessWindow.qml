import QtQuick
import QtQuick.Window
import Control 1.0 as C

// A window without the system frame: its own title bar of `titleBarWidth`
// (dragging it moves the window, a double click maximises or restores),
// the minimise, maximise and close buttons at the top right, full screen on
// request, and `createPopup(url)`, which makes the popup of that file on
// the window (the popup opens itself).
Window {
    id: root
    property real titleBarWidth: width - buttons.width
    property real titleBarHeight: 30
    property bool fullScreen: false
    default property alias content: frame.data
    flags: Qt.Window | Qt.FramelessWindowHint
    color: palette.window

    function toggleMaximized() {
        if (visibility === Window.Maximized)
            showNormal()
        else
            showMaximized()
    }
    function createPopup(url) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("Window: cannot create popup", url, component.errorString())
            return null
        }
        return component.createObject(frame)
    }
    onFullScreenChanged: fullScreen ? showFullScreen() : showNormal()

    Item {
        id: frame
        anchors.fill: parent
    }
    MouseArea {
        id: titleBar
        width: root.titleBarWidth
        height: root.titleBarHeight
        visible: !root.fullScreen
        onPressed: root.startSystemMove()
        onDoubleClicked: root.toggleMaximized()
    }
    Row {
        id: buttons
        objectName: "windowButtons"
        anchors.right: parent.right
        visible: !root.fullScreen
        z: 1000
        C.Button { objectName: "minimize"; width: 40; height: 30; primary: false; flat: true; borderWidth: 0; text: "\u2013"; onClicked: root.showMinimized() }
        C.Button { objectName: "maximize"; width: 40; height: 30; primary: false; flat: true; borderWidth: 0; text: "\u25a1"; onClicked: root.toggleMaximized() }
        C.Button { objectName: "close"; width: 40; height: 30; primary: false; flat: true; borderWidth: 0; source: "qrc:/icons/close.png"; iconHeight: 14; onClicked: root.close() }
    }
}
