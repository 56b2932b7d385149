import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// The frame of the logged-in application: the navigation bar on the left,
// the opened flights and the pages in the content area, the tabs above it
// and the bottom bar below. It is the host the screens call by name:
// `stacklayout` (0 the opened flights, 1 the pages), `pageslayout`,
// `addPage`, `removePage`, `pushPageOnTop`, `clearTopPages`, `addTab`,
// `addInBottomLine`, `openFlightPreview` and `openFlight`.
Item {
    id: applicationView
    objectName: "applicationView"

    property var veldramodel
    // The pages made by addPage and still alive: { component, page }.
    property var registry: []
    property int lastPageIndex: 1
    // The opened flight whose view shows once it is made (a view is made
    // over several turns of the event loop): the flight opened or asked for
    // last, as long as the user has gone to no page or other flight since.
    property string awaitedFlight: ""
    readonly property alias tabs: tabRow
    readonly property alias topPages: toppages
    readonly property alias flightsLayer: flightsLayer
    readonly property Item leftBar: leftBarLoader.item

    function addTab(component) {
        return component.createObject(tabRow)
    }

    function addInBottomLine(component) {
        return component.createObject(bottomColumn)
    }

    function addPage(component) {
        var page = component.createObject(pageslayout)
        registry = registry.concat([{ "component": component, "page": page }])
        return pageslayout.children.length - 1
    }

    function removePage(component) {
        for (var i = 0; i < registry.length; ++i) {
            if (registry[i].component === component) {
                var page = registry[i].page
                registry = registry.slice(0, i).concat(registry.slice(i + 1))
                if (page) {
                    page.parent = null
                    page.destroy()
                }
                return true
            }
        }
        return false
    }

    function pushPageOnTop(component) {
        awaitedFlight = ""
        toppages.push(component)
    }

    function clearTopPages() {
        toppages.clear()
    }

    function collapseLeftBar() {
        if (leftBarLoader.item)
            leftBarLoader.item.collapsed = true
    }

    function flightIndex(uid) {
        for (var i = 0; i < flightViews.count; ++i) {
            var loader = flightViews.itemAt(i)
            if (loader && loader.flightId === uid)
                return i
        }
        return -1
    }

    function openFlightPreview(uid) {
        collapseLeftBar()
        stacklayout.currentIndex = 0
        var index = flightIndex(uid)
        var loader = index >= 0 ? flightViews.itemAt(index) : null
        awaitedFlight = loader && loader.item ? "" : uid
        if (loader) {
            flightsLayer.currentIndex = index
            if (loader.item && loader.item.showPreview)
                loader.item.showPreview()
        }
    }

    // Shows the opened flight of the flights layer at this index.
    function selectFlight(index) {
        awaitedFlight = ""
        clearTopPages()
        flightsLayer.currentIndex = index
        stacklayout.currentIndex = 0
        collapseLeftBar()
    }

    function openFlight(uid) {
        collapseLeftBar()
        stacklayout.currentIndex = 0
    }

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    Loader {
        id: leftBarLoader
        objectName: "leftBar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: item ? item.width : 0
        Component.onCompleted: setSource("qrc:/qml/LeftBar.qml", {
            "veldramodel": applicationView.veldramodel,
            "notificationsLeft": Qt.binding(function () { return mainColumn.x + notificationRoom.x }),
            "notificationsTop": Qt.binding(function () { return mainColumn.y + notificationRoom.y }),
            "notificationsWidth": Qt.binding(function () { return notificationRoom.width })
        })
    }

    ColumnLayout {
        id: mainColumn
        x: leftBarLoader.width + 2
        width: applicationView.width - x
        height: applicationView.height
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 35
            color: palette.window
            Rectangle {
                width: parent.width
                height: 30
                color: palette.mid
            }
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            StackLayout {
                id: stacklayout
                objectName: "stacklayout"
                anchors.fill: parent
                currentIndex: 1
                onCurrentIndexChanged: {
                    if (currentIndex !== 0) {
                        applicationView.lastPageIndex = currentIndex
                        applicationView.awaitedFlight = ""
                    }
                }

                StackLayout {
                    id: flightsLayer
                    objectName: "flightsLayer"
                    onCountChanged: {
                        if (count === 0) {
                            stacklayout.currentIndex = applicationView.lastPageIndex
                        } else if (currentIndex >= count) {
                            currentIndex = count - 1
                        }
                    }

                    Repeater {
                        id: flightViews
                        model: applicationView.veldramodel ? applicationView.veldramodel.flightsOpened.model : null
                        delegate: Loader {
                            id: flightLoader
                            // Made over several turns of the event loop, so
                            // the window goes on answering while a flight's
                            // view is built.
                            asynchronous: true
                            required property int index
                            required property string uuid
                            readonly property string flightId: uuid
                            Component.onCompleted: {
                                applicationView.awaitedFlight = uuid
                                setSource("qrc:/qml/FlightView.qml", {
                                    "veldramodel": applicationView.veldramodel,
                                    "flightId": uuid,
                                    "tabContentWidth": Qt.binding(function () { return tabHeader.width }),
                                    "current": Qt.binding(function () { return flightsLayer.currentIndex === flightLoader.index }),
                                    "onTop": Qt.binding(function () { return stacklayout.currentIndex === 0 })
                                })
                            }
                            // Made, it shows only if the window still waits
                            // for it: a page or flight the user went to
                            // meanwhile stays.
                            onLoaded: {
                                if (applicationView.awaitedFlight === flightId)
                                    applicationView.selectFlight(flightLoader.index)
                            }
                            Connections {
                                target: flightLoader.item
                                ignoreUnknownSignals: true
                                function onSelected() { applicationView.selectFlight(flightLoader.index) }
                            }
                        }
                    }
                }

                StackLayout {
                    id: pageslayout
                    objectName: "pageslayout"
                }
            }
        }

        // The room of the live notifications, above the bottom bar, as high
        // as one of them whether or not one shows: no notification lies over
        // a tool bar, a tab or a button of the pages, and the pages never
        // move as notifications come and go.
        Rectangle {
            id: notificationRoom
            objectName: "notificationRoom"
            Layout.fillWidth: true
            Layout.preferredHeight: applicationView.leftBar ? applicationView.leftBar.notificationsHeight : 0
            // What a page draws past its bottom (a closed drawer) stays hidden.
            color: palette.window
        }

        Rectangle {
            id: bottomBar
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(30, bottomColumn.implicitHeight) + 1
            color: palette.mid
            Rectangle {
                width: parent.width
                height: 1
                color: palette.window
            }
            Column {
                id: bottomColumn
                objectName: "bottomLine"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - progress.width - 30
            }
            ProgressInformations {
                id: progress
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                veldramodel: applicationView.veldramodel
            }
        }
    }

    StackView {
        id: toppages
        objectName: "topPages"
        x: mainColumn.x + content.x
        y: mainColumn.y + content.y - 6
        width: content.width
        height: content.height + 6
        visible: depth > 0
        background: Rectangle { color: palette.window }
    }

    Item {
        id: tabHeader
        objectName: "tabHeader"
        x: leftBarLoader.width
        width: Math.max(0, applicationView.width - leftBarLoader.width - 200)
        height: 30
        z: 100
        Row {
            id: tabRow
            objectName: "tabRow"
            height: parent.height
        }
    }

    // The window's title bar is the room the tabs leave.
    Binding {
        target: applicationView.Window.window
        property: "titleBarWidth"
        value: applicationView.width - leftBarLoader.width - tabRow.width
        when: applicationView.Window.window !== null && applicationView.Window.window.titleBarWidth !== undefined
    }

    // None of these pop-ups shows at start: the drones' ones are made when a
    // drone first needs them, the what's-new note once the window has drawn.
    Loader {
        id: incompatiblePopup
        active: false
        source: "qrc:/qml/IncompatibleRobotPopup.qml"
    }
    Loader {
        id: notUpToDatePopup
        property int robotId: -1
        active: false
        source: "qrc:/qml/RobotNotUpToDatePopup.qml"
    }
    Loader {
        id: whatsNew
        active: false
        source: "qrc:/qml/WhatsNew.qml"
    }
    Connections {
        target: applicationView.Window.window
        enabled: !whatsNew.active
        // Made on a later turn of the event loop: the frame's own handling
        // ends first.
        function onFrameSwapped() { Qt.callLater(function () { whatsNew.active = true }) }
    }

    // A tab of the navigation bar clicked: the page the user chose stays.
    // (The bar's own first tabClicked, as it is made, comes before it is
    // the loader's item.)
    Connections {
        target: applicationView.leftBar
        function onTabClicked() { applicationView.awaitedFlight = "" }
    }

    Connections {
        target: applicationView.veldramodel
        ignoreUnknownSignals: true
        function onIncompatibleRobotDetected(ip) {
            incompatiblePopup.active = true
            if (incompatiblePopup.item)
                incompatiblePopup.item.openPopup(ip)
        }
        function onRobotNotUpToDateConnected(id, robotVersion, latestVersion) {
            notUpToDatePopup.robotId = id
            notUpToDatePopup.active = true
            if (notUpToDatePopup.item)
                notUpToDatePopup.item.openPopup(id, robotVersion, latestVersion)
        }
        function onRobotRemoved(id) {
            if (notUpToDatePopup.item && notUpToDatePopup.robotId === id) {
                notUpToDatePopup.item.close()
                notUpToDatePopup.robotId = -1
            }
        }
    }
}
