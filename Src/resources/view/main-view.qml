import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt.labs.platform as Platform
import Window 1.0 as W
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The main window: the login view until the user is logged in, then the
// application frame.
W.FramelessWindow {
    id: window
    objectName: "mainWindow"
    title: "Lumeris"
    width: 1600
    height: 900
    minimumWidth: 1000
    minimumHeight: 600
    visible: false

    property VeldraModel veldramodel: VeldraModel {}
    property var userLogin: veldramodel.createUserLogin(window)
    property alias fullscreen: fullscreenLayer
    readonly property bool isFullScreen: fullscreenLayer.children.length > 1

    function updatePage() {
        console.log("Update page " + window.userLogin.state)
        if (window.userLogin.state === UserLoginModel.LoggedIn)
            pages.replace(null, "qrc:/view/application-view.qml", { veldramodel: window.veldramodel }, StackView.Immediate)
        else
            pages.replace(null, "qrc:/qml/view/login-view.qml", { model: window.userLogin }, StackView.Immediate)
    }

    // A length within the screen's lengths that are known (not zero).
    function fitted(length, screenLength, availableLength) {
        return Math.min(length, screenLength > 0 ? screenLength : length,
                        availableLength > 0 ? availableLength : length)
    }

    // Closing the window closes the open flights first, each saved: one that
    // cannot be saved stays open with its notification, and so does the
    // window, until it is closed again once the flight can be saved, or
    // after "Close without saving".
    onClosing: (close) => { close.accepted = window.veldramodel.closeFlights() }

    Component.onCompleted: {
        // The first size fits the screen: its available area (the desktop's,
        // within the window's own screen where there are several). A window
        // manager then maximises the window; without one it keeps this size.
        window.width = fitted(window.width, Screen.width, Screen.desktopAvailableWidth)
        window.height = fitted(window.height, Screen.height, Screen.desktopAvailableHeight)
        window.visibility = Window.Maximized
        window.updatePage()
        window.visible = true
        if (typeof applicationLoaded !== "undefined" && applicationLoaded)
            applicationLoaded.loaded = true
    }

    // Focus changes are traced only on request (the rule
    // "lumerisdesk.focus.debug=true" in "logging.rules"), never by default.
    LoggingCategory {
        id: focusLog
        name: "lumerisdesk.focus"
        defaultLogLevel: LoggingCategory.Warning
    }
    onActiveFocusItemChanged: console.debug(focusLog, "activeFocusItem", activeFocusItem)

    Connections {
        target: window.userLogin
        function onStateChanged() { window.updatePage() }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: forceActiveFocus()
    }

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        focus: true
    }

    Item {
        id: fullscreenLayer
        objectName: "fullscreen"
        anchors.fill: parent
        z: 100
        // Views that go full screen re-parent into this layer beside this item.
        Item { }
    }

    C.FileDialog {
        id: relocateDialog
        objectName: "relocateDialog"
        property string oldPath
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["Flight (*.ekvo)"]
        defaultSuffix: "ekvo"
        onAccepted: {
            var newPath = PathCleaner.clean(file)
            console.log("Relocate flight: " + oldPath + " -> " + newPath)
            window.veldramodel.relocateFlight(oldPath, newPath)
        }
    }

    Connections {
        target: window.veldramodel
        function onAskRelocateFlight(ekvoPath, ekvoFileName, folder) {
            relocateDialog.oldPath = ekvoPath
            relocateDialog.title = qsTr("Please relocate your flight file %1").arg(ekvoFileName)
            relocateDialog.nameFilters = ["Flight (%1)".arg(ekvoFileName.replace(/ /g, "*"))]
            relocateDialog.folder = folder
            relocateDialog.open()
        }
    }
}
