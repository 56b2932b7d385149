import QtQuick
import QtQuick.Window
import Control 1.0 as C

// A window without the system frame. The last `titleBarWidth` pixels of its
// top band (the whole width by default), up to the window buttons, are the
// title bar: dragging it moves the window, a double click maximises or
// restores it. What lies left of it (tabs a view puts there) takes its own
// clicks. The minimise, maximise and close buttons sit at
// the top right. Both hide while the window is full screen (`visibility`
// Window.FullScreen, as `showFullScreen()` sets it). `createPopup(url)`
// makes the popup of that file on the window (the popup opens itself) and
// returns it, or null with a warning when the file does not load.
Window {
    id: root
    property real titleBarWidth: width
    flags: Qt.Window | Qt.FramelessWindowHint
    color: palette.window

    function createPopup(url) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("Window: cannot create popup", url, component.errorString())
            return null
        }
        return component.createObject(root.contentItem)
    }

    QtObject {
        id: frame
        readonly property bool fullScreen: root.visibility === Window.FullScreen
        readonly property real barHeight: 30
        function toggleMaximized() {
            if (root.visibility === Window.Maximized)
                root.showNormal()
            else
                root.showMaximized()
        }
    }
    MouseArea {
        objectName: "titleBar"
        x: Math.max(0, root.width - root.titleBarWidth)
        width: Math.max(0, root.width - buttons.width - x)
        height: frame.barHeight
        z: 1000
        visible: !frame.fullScreen
        onPressed: root.startSystemMove()
        onDoubleClicked: frame.toggleMaximized()
    }
    Row {
        id: buttons
        objectName: "windowButtons"
        anchors.right: parent.right
        visible: !frame.fullScreen
        z: 1000
        C.Button { objectName: "minimize"; width: 40; height: frame.barHeight; primary: false; flat: true; borderWidth: 0; text: "\u2013"; onClicked: root.showMinimized() }
        C.Button { objectName: "maximize"; width: 40; height: frame.barHeight; primary: false; flat: true; borderWidth: 0; text: "\u25a1"; onClicked: frame.toggleMaximized() }
        C.Button { objectName: "close"; width: 40; height: frame.barHeight; primary: false; flat: true; borderWidth: 0; source: "qrc:/icons/close.png"; iconHeight: 14; onClicked: root.close() }
    }
}
