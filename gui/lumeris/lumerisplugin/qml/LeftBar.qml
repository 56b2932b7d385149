import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import Control 1.0 as C
import Lumeris 1.0
// Load the notification documents with their icons (the bell), and the
// settings page host.
import Notifications 1.0 as N
import Settings 1.0 as S

// The navigation bar of the logged-in application. It switches the main
// pages through its host (the application view): `stacklayout` (0 the opened
// flights, 1 the pages layer), `pageslayout`, `addPage`, `removePage`,
// `pushPageOnTop`, `clearTopPages` and `window` (`isFullScreen`), all found by
// name. Exactly one page exists at a time: checking a tab creates its page,
// unchecking destroys it. A flight view unchecks every tab; the tab clicked
// then shows its own page. Below the tabs: the notification history, the
// application update, help, settings, the user with log-out, the version and
// the About window.
Item {
    id: leftBar
    property var veldramodel: null
    property UserLoginModel userLogin: veldramodel ? veldramodel.createUserLogin(leftBar) : null
    property bool collapsed: false
    // Where the live notifications lie, from the bar's top left: the host
    // keeps a room for them that no page, tool bar or tab lies in, as high
    // as `notificationsHeight`; the newest shows at its bottom.
    property real notificationsLeft: width
    property real notificationsTop: 0
    property real notificationsWidth: 350
    // The height of the room the live notifications take: that of one
    // notification, whether or not one shows, so the pages never move as
    // notifications come and go.
    readonly property real notificationsHeight: liveList.item ? liveList.item.entryHeight : 0
    readonly property string version: typeof applicationversion !== "undefined" ? applicationversion : ""
    readonly property alias historyModel: historyLabel.history
    // The live notifications, shown in the room the host keeps for them.
    readonly property var liveNotifications: veldramodel ? veldramodel.createNotifyModel(null) : null
    signal tabClicked()

    width: collapsed ? Math.max(44, versionText.implicitWidth + 6) : Math.max(250, logo.implicitWidth)
    height: parent ? parent.height : 800

    onTabClicked: clearTopPages()

    // Makes or drops the page of a tab as its checked state says.
    function followTab(tab) {
        if (tab.checked) {
            if (!tab.hasPage) {
                tab.hasPage = true
                addPage(tab.page)
            }
            stacklayout.currentIndex = 1
            pageslayout.currentIndex = 0
        } else if (tab.hasPage) {
            tab.hasPage = false
            removePage(tab.page)
        }
    }

    function clickTab(tab) {
        stacklayout.currentIndex = 1
        leftBar.tabClicked()
    }

    readonly property var tabs: [homeTab, inspectionTab, importTab, droneTab]

    // Back on the pages layer without a tab (the last flight closed), Home
    // shows; a tab checked from a flight view keeps its own page.
    Connections {
        target: stacklayout
        function onCurrentIndexChanged() {
            if (stacklayout.currentIndex === 1) {
                if (!leftBar.tabs.some(function (tab) { return tab.checked }))
                    homeTab.checked = true
            } else {
                for (var i = 0; i < leftBar.tabs.length; ++i)
                    leftBar.tabs[i].checked = false
            }
        }
    }

    // The pages, each a loader of its document with its initial properties.
    Component {
        id: homePage
        Loader {
            Component.onCompleted: setSource("qrc:/qml/view/welcomepage-view.qml",
                                             { "veldramodel": leftBar.veldramodel })
        }
    }
    Component {
        id: inspectionPage
        Loader {
            Component.onCompleted: setSource("qrc:/qml/view/inspection-view.qml",
                                             { "veldramodel": leftBar.veldramodel })
        }
    }
    Component {
        id: importPage
        Loader {
            id: importLoader
            Component.onCompleted: setSource("qrc:/qml/view/importflightpage-view.qml", {
                "importerTarvo2": leftBar.veldramodel ? leftBar.veldramodel.createTarvo2ImporterModel(importLoader) : null,
                "importerTarvo3": leftBar.veldramodel ? leftBar.veldramodel.createTarvo3ImporterModel(importLoader) : null,
                "veldramodel": leftBar.veldramodel
            })
        }
    }
    Component {
        id: dronePage
        Loader {
            Component.onCompleted: setSource("qrc:/qml/view/drone-page.qml", {
                "robotList": leftBar.veldramodel ? leftBar.veldramodel.createRobotListModel(stacklayout) : null
            })
        }
    }
    Component {
        id: settingsPage
        Loader {
            source: "qrc:/settings/qml/view/settings-columnview.qml"
        }
    }

    Rectangle {
        anchors.fill: parent
        color: palette.base
    }

    Column {
        id: top
        width: parent.width
        spacing: 2

        Row {
            height: 50
            spacing: 5
            leftPadding: 5
            HamburgerMenu {
                objectName: "hamburger"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: leftBar.collapsed = !leftBar.collapsed
            }
            LumerisLogo {
                id: logo
                anchors.verticalCenter: parent.verticalCenter
                visible: !leftBar.collapsed
            }
        }

        C.TabButton {
            id: homeTab
            objectName: "homeTab"
            property Component page: homePage
            property bool hasPage: false
            width: leftBar.width
            identifier: "show_home"
            text: qsTr("Home")
            tooltip: qsTr("Show the recent flights and the news")
            source: "qrc:/icons/home.png"
            collapsed: leftBar.collapsed
            checked: true
            onCheckedChanged: leftBar.followTab(homeTab)
            onClicked: leftBar.clickTab(homeTab)
            Component.onCompleted: {
                leftBar.followTab(homeTab)
                leftBar.tabClicked()
            }
            Component.onDestruction: if (hasPage) removePage(page)
        }
        C.TabButton {
            id: inspectionTab
            objectName: "inspectionTab"
            property Component page: inspectionPage
            property bool hasPage: false
            width: leftBar.width
            identifier: "show_inspection"
            text: qsTr("Inspections")
            tooltip: qsTr("Show the inspections")
            source: "qrc:/icons/inspections.png"
            collapsed: leftBar.collapsed
            onCheckedChanged: leftBar.followTab(inspectionTab)
            onClicked: leftBar.clickTab(inspectionTab)
            Component.onDestruction: if (hasPage) removePage(page)
        }
        C.TabButton {
            id: importTab
            objectName: "importTab"
            property Component page: importPage
            property bool hasPage: false
            width: leftBar.width
            identifier: "show_import"
            text: qsTr("Import")
            tooltip: qsTr("Import flights")
            source: "qrc:/icons/import.png"
            collapsed: leftBar.collapsed
            onCheckedChanged: leftBar.followTab(importTab)
            onClicked: leftBar.clickTab(importTab)
            Component.onDestruction: if (hasPage) removePage(page)
        }
        C.TabButton {
            id: droneTab
            objectName: "droneTab"
            property Component page: dronePage
            property bool hasPage: false
            readonly property bool available: leftBar.veldramodel ? leftBar.veldramodel.robotsCount > 0 : false
            width: leftBar.width
            visible: available
            identifier: "show_drone"
            text: qsTr("Drone")
            tooltip: qsTr("Show drone")
            source: "qrc:/images/tarvo3.png"
            collapsed: leftBar.collapsed
            onCheckedChanged: leftBar.followTab(droneTab)
            onClicked: leftBar.clickTab(droneTab)
            onAvailableChanged: {
                if (available)
                    return
                var removed = hasPage
                checked = false
                if (hasPage) {
                    hasPage = false
                    removePage(page)
                }
                if (removed)
                    homeTab.checked = true
            }
            Component.onDestruction: if (hasPage) removePage(page)
        }
    }

    Column {
        id: bottom
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 4
        bottomPadding: 6

        // Notification history: the count of new notifications on the bell.
        Item {
            id: historyButton
            width: leftBar.width
            height: 40
            C.Button {
                objectName: "historyButton"
                anchors.fill: parent
                identifier: "show_history"
                primary: false
                flat: true
                borderWidth: 0
                tooltip: qsTr("Show notifications")
                onClicked: {
                    historyPopup.open()
                    if (historyLabel.history)
                        historyLabel.history.resetNew()
                }
            }
            Row {
                id: historyLabel
                property var history: leftBar.veldramodel
                                      ? leftBar.veldramodel.createNotificationsHistoryModel(historyLabel) : null
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                C.IconNotification {
                    objectName: "historyBadge"
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/icons/bell.png"
                    text: historyLabel.history && historyLabel.history.newNotifications > 0
                          ? String(historyLabel.history.newNotifications) : ""
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !leftBar.collapsed
                    text: qsTr("Notification")
                    color: palette.windowText
                    font.pointSize: 12
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                }
            }
            // While the history is open, a press on the button only closes it.
            MouseArea {
                anchors.fill: parent
                visible: historyPopup.visible
                onPressed: function (mouse) { mouse.accepted = true }
            }
            Popup {
                id: historyPopup
                objectName: "historyPopup"
                x: historyButton.width
                y: historyButton.height - height
                padding: 0
                // The history is made the first time it is shown, not at start.
                onAboutToShow: {
                    if (historyList.status === Loader.Null)
                        historyList.setSource("qrc:/notifications/qml/NotificationHistory.qml",
                                              { "notifications": historyLabel.history })
                }
                Loader { id: historyList }
            }
        }

        // The application update, shown while one is pending.
        Item {
            id: updateButton
            objectName: "updateButton"
            width: leftBar.width
            height: 40
            visible: leftBar.veldramodel ? leftBar.veldramodel.hasPendingUpdates : false
            C.Button {
                anchors.fill: parent
                identifier: "show_update"
                primary: false
                flat: true
                borderWidth: 0
                tooltip: qsTr("Show update")
                onClicked: if (leftBar.veldramodel && leftBar.veldramodel.hasPendingUpdates) updatePopup.open()
            }
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                C.IconNotification {
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/icons/update.png"
                    text: "!"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !leftBar.collapsed
                    text: qsTr("Update")
                    color: palette.windowText
                    font.pointSize: 12
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                }
            }
        }

        // The maker's support page: a setting, empty by default. Help holds
        // only that link: without it there is no Help entry.
        Settings {
            id: support
            category: "support"
            property string url
        }
        C.Button {
            id: helpButton
            objectName: "helpButton"
            visible: support.url !== ""
            width: leftBar.width
            identifier: "show_help"
            primary: false
            flat: true
            borderWidth: 0
            text: qsTr("Help")
            source: "qrc:/icons/help.png"
            collapsed: leftBar.collapsed
            tooltip: qsTr("Show help")
            onClicked: helpPopup.open()

            Popup {
                id: helpPopup
                objectName: "helpPopup"
                x: helpButton.width
                y: helpButton.height - height
                width: Math.max(250, implicitWidth)
                background: Item {
                    visible: !window.isFullScreen
                    Rectangle { anchors.fill: parent; color: palette.mid; opacity: 0.8 }
                    Rectangle { anchors.fill: parent; color: palette.window; opacity: 0.5 }
                }
                // Made while it shows: start-up makes none of it.
                Loader {
                    active: helpPopup.visible
                    sourceComponent: C.Button {
                        objectName: "getSupport"
                        identifier: "get_support"
                        primary: false
                        flat: true
                        text: qsTr("Get support")
                        source: "qrc:/icons/support.png"
                        tooltip: qsTr("Open Korvane support web page")
                        enabled: support.url !== ""
                        onClicked: {
                            Qt.openUrlExternally(support.url)
                            helpPopup.close()
                        }
                    }
                }
            }
        }

        C.Button {
            objectName: "settingsButton"
            width: leftBar.width
            identifier: "show_settings"
            primary: false
            flat: true
            borderWidth: 0
            text: qsTr("Settings")
            source: "qrc:/icons/settings.png"
            collapsed: leftBar.collapsed
            tooltip: qsTr("Show settings")
            onClicked: {
                clearTopPages()
                pushPageOnTop(settingsPage)
            }
        }

        Row {
            x: 10
            spacing: 5
            Text {
                objectName: "userName"
                anchors.verticalCenter: parent.verticalCenter
                visible: !leftBar.collapsed
                text: qsTr("User: ") + "<b>" + (leftBar.userLogin ? leftBar.userLogin.name : "") + "</b>"
                textFormat: Text.StyledText
                color: palette.windowText
                font.pointSize: 8
            }
            C.Button {
                objectName: "logout"
                width: 30
                primary: false
                flat: true
                borderWidth: 0
                source: "qrc:/icons/logout.png"
                tooltip: qsTr("Log out")
                onClicked: {
                    // The session's live notifications end with it (the
                    // history keeps them): the next login starts clear.
                    if (leftBar.liveNotifications)
                        leftBar.liveNotifications.ackAll()
                    if (leftBar.userLogin)
                        leftBar.userLogin.logout()
                }
            }
        }

        // The version and the maker's logo; a click shows the About window.
        Column {
            id: foot
            objectName: "foot"
            readonly property bool hovered: footHover.hovered
            width: leftBar.width
            spacing: 4
            Text {
                id: versionText
                anchors.horizontalCenter: parent.horizontalCenter
                text: leftBar.version
                color: palette.windowText
                font.pointSize: 6
            }
            C.ColorizedIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                height: leftBar.collapsed ? 30 : 50
                width: leftBar.collapsed ? 30 : 190
                source: leftBar.collapsed ? "qrc:/icons/korvane.png" : "qrc:/icons/korvanebig.png"
                color: palette.windowText
            }
            TapHandler { onTapped: aboutPopup.open() }
            HoverHandler { id: footHover }
            // Made while hovered only: a tool tip is a pop-up of its own.
            Loader {
                active: foot.hovered
                sourceComponent: Item {
                    C.ToolTip { objectName: "footToolTip"; target: foot; text: qsTr("Show About window") }
                }
            }
        }
    }

    Popup {
        id: aboutPopup
        objectName: "aboutPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        Loader {
            active: aboutPopup.visible
            sourceComponent: AboutWindow {
                onCloseClicked: aboutPopup.close()
            }
        }
    }

    // The application update offer.
    Popup {
        id: updatePopup
        objectName: "updatePopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 600
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: Rectangle { color: palette.window }
        // Made while it shows: start-up makes none of it.
        contentItem: Loader {
            active: updatePopup.visible
            sourceComponent: Column {
                spacing: 10
                Rectangle {
                    width: updatePopup.width
                    height: 120
                    color: "#333333"
                    Image {
                        anchors.centerIn: parent
                        height: 80
                        source: "qrc:/images/splash_logo.png"
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        x: 10
                        y: 10
                        text: qsTr("Version ") + leftBar.version
                        color: "white"
                    }
                }
                Column {
                    x: 20
                    width: updatePopup.width - 40
                    spacing: 5
                    Text {
                        objectName: "updateTitle"
                        text: qsTr("Lumeris ") + (leftBar.veldramodel ? leftBar.veldramodel.newVersion : "")
                              + qsTr(" is now available !")
                        color: palette.windowText
                        font.bold: true
                    }
                    Repeater {
                        model: leftBar.veldramodel ? leftBar.veldramodel.releaseNotes : []
                        Text {
                            required property string modelData
                            width: parent.width
                            text: modelData
                            wrapMode: Text.WordWrap
                            color: palette.windowText
                        }
                    }
                }
                Row {
                    x: 20
                    spacing: 20
                    bottomPadding: 20
                    C.Button {
                        objectName: "updateClose"
                        width: (updatePopup.width - 60) / 2
                        primary: false
                        text: qsTr("CLOSE")
                        onClicked: updatePopup.close()
                    }
                    C.Button {
                        objectName: "updateAgree"
                        width: (updatePopup.width - 60) / 2
                        identifier: "agree_optin_button"
                        text: qsTr("UPDATE")
                        onClicked: {
                            if (leftBar.veldramodel)
                                leftBar.veldramodel.update()
                            updatePopup.close()
                        }
                    }
                }
            }
        }
    }

    // The newest live notification, in the room the host keeps for them,
    // open as long as the bar (the others show as it is acknowledged; the
    // history button counts them). Nothing but the window lies behind it: it
    // stays opaque. Unfolded, it grows up from the room.
    Popup {
        id: notificationsPopup
        objectName: "notificationsPopup"
        x: leftBar.notificationsLeft
        y: leftBar.notificationsTop + leftBar.notificationsHeight - height
        width: leftBar.notificationsWidth
        padding: 0
        closePolicy: Popup.NoAutoClose
        background: null
        Loader {
            id: liveList
            width: notificationsPopup.availableWidth
            Component.onCompleted: setSource("qrc:/notifications/qml/NotificationList.qml", {
                "notifications": leftBar.liveNotifications,
                "maximumShown": 1,
                "blend": false,
                "showEmpty": false
            })
        }
    }

    Component.onCompleted: notificationsPopup.open()
}
