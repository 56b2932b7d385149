import QtQuick
import QtQuick.Controls as QQC
import QtQuick.Window
import Lumeris 1.0

// The video page of a flight page: the flight's DroneView, with a full-screen
// mode. F11 toggles full screen and Escape leaves it (keys reach the view
// while it has the focus: any tap gives it), a double tap toggles it.
// In full screen the view moves into the window's full-screen layer (its
// `fullscreen` item, else the window's content) and the window shows full
// screen; leaving puts the view back and maximises the window. The state is
// kept in `fullScreen` and in every enclosing item that has a
// `videoFullScreen` (the flight page, the flight view). Destroying the page
// leaves full screen.
Item {
    id: root
    property var flight: null
    readonly property bool isFlightOnTop: QQC.StackView.view ? QQC.StackView.view.depth === 1 : true
    readonly property bool isCurrent: QQC.StackView.view ? QQC.StackView.status === QQC.StackView.Active : true
    readonly property bool fullScreen: droneView.fullScreen
    readonly property alias droneView: droneView

    // The enclosing items that keep the full-screen state, outermost last.
    function fullScreenOwners() {
        const owners = []
        for (let item = parent; item; item = item.parent) {
            if (item.videoFullScreen !== undefined)
                owners.push(item)
        }
        return owners
    }
    function toggleFullScreen() {
        setFullScreen(!fullScreen)
    }
    function setFullScreen(f) {
        const owners = fullScreenOwners()
        const current = owners.length > 0 ? owners[owners.length - 1].videoFullScreen : fullScreen
        if (f === current && f === fullScreen)
            return
        for (const owner of owners)
            owner.videoFullScreen = f
        droneView.fullScreen = f
        const window = root.Window.window
        if (f) {
            droneView.parent = window ? (window.fullscreen ? window.fullscreen : window.contentItem) : root
            if (window)
                window.showFullScreen()
        } else {
            droneView.parent = root
            if (window)
                window.showMaximized()
        }
        droneView.forceActiveFocus()
    }

    Component.onDestruction: {
        if (fullScreen)
            setFullScreen(false)
    }

    DroneView {
        id: droneView
        objectName: "droneView"
        anchors.fill: parent
        flight: root.flight
        onTop: root.isFlightOnTop
        z: 100

        // Under the picture and its overlay, which let taps through.
        MouseArea {
            anchors.fill: parent
            z: -1
            onClicked: droneView.forceActiveFocus()
            onDoubleClicked: root.toggleFullScreen()
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_F11) {
                root.toggleFullScreen()
                event.accepted = true
            } else if (event.key === Qt.Key_Escape && root.fullScreen) {
                root.setFullScreen(false)
                event.accepted = true
            }
        }
    }
}
