import QtQuick
import QtQuick.Layouts
import Control 1.0 as C
import Lumeris 1.0

// One opened flight: its tab in the window's tab row, its line in the bottom
// bar, and two pages, the summary ("inspection") and the flight page
// ("flight"), between which the 3D map view moves. The host (an ancestor
// offering addTab and addInBottomLine) makes the tab and the line.
Item {
    id: root
    property VeldraModel veldramodel: null
    property string flightId
    readonly property FlightModel flight: made
    property bool videoFullScreen: false
    property bool current: false
    property bool onTop: true
    property real tabContentWidth: 0
    signal selected()

    property FlightModel made: FlightModelFactory.create(flightId, root)
    property Item tab: null
    property Item infoLine: null

    function closeFlight() { flight.close() }
    function showPreview() { state = "inspection" }
    function showVideo() { state = "flight" }

    function findHost() {
        for (var item = parent; item; item = item.parent) {
            if (typeof item.addTab === "function" && typeof item.addInBottomLine === "function")
                return item
        }
        return null
    }

    state: "inspection"
    states: [
        State { name: "inspection" },
        State { name: "flight" }
    ]
    onStateChanged: {
        if (flight)
            flight.video.state = state === "flight" ? 1 : 0
    }

    Component.onCompleted: {
        var found = findHost()
        if (found)
            tab = found.addTab(tabComponent)
        // The view starts on the summary; an "Open" clicked on it while the
        // rest of the view was still being made keeps the flight page.
        if (found)
            infoLine = found.addInBottomLine(infoComponent)
    }
    Component.onDestruction: {
        for (var piece of [tab, infoLine]) {
            if (piece) {
                piece.parent = root
                piece.destroy()
            }
        }
    }

    Component {
        id: tabComponent
        C.TabButton {
            id: tabButton
            objectName: "flightTab"
            readonly property int tabCount: parent ? Math.max(1, parent.children.length) : 1
            width: Math.min(250, root.tabContentWidth / tabCount)
            height: parent ? parent.height : 40
            checkable: false
            checked: root.current
            text: root.flight ? root.flight.descriptor.flightDisplay : ""
            font.pointSize: 10
            checkedColor: root.onTop ? colors.window : Qt.lighter(colors.window, 0.8)
            rightPadding: tabButtons.width + 6
            onClicked: root.selected()
            Component.onCompleted: root.selected()

            Row {
                id: tabButtons
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                C.Button {
                    objectName: "flightViewMenu"
                    identifier: "flight_view_menu"
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    width: 20
                    height: 20
                    iconHeight: 20
                    source: "qrc:/icons/menu.png"
                    tooltip: qsTr("Show flight summary")
                    onClicked: {
                        root.showPreview()
                        root.selected()
                    }
                }
                C.Button {
                    objectName: "flightViewClose"
                    identifier: "flight_view_close"
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    width: 15
                    height: 15
                    iconHeight: 15
                    source: "qrc:/icons/close.png"
                    tooltip: qsTr("Close flight")
                    onClicked: root.closeFlight()
                }
            }
        }
    }
    Component {
        id: infoComponent
        InfoBar {
            objectName: "flightInfoLine"
            flight: root.flight
            visible: root.current && root.onTop
        }
    }

    StackLayout {
        id: pages
        anchors.fill: parent
        currentIndex: root.state === "flight" ? 1 : 0
        MissionPage {
            id: summary
            objectName: "missionPage"
            flight: root.flight
            veldramodel: root.veldramodel
            onFlightSelected: root.showVideo()
        }
        FlightPage {
            id: flightPage
            objectName: "flightPage"
            flight: root.flight
            veldramodel: root.veldramodel
            videoFullScreen: root.videoFullScreen
            current: root.current && root.state === "flight"
            onTop: root.onTop
        }
    }

    MapView {
        id: mapView
        objectName: "mapView"
        parent: root.state === "flight" ? flightPage.mapview : summary.mapview
        anchors.fill: parent
        flight: root.flight
        visible: root.flight !== null && root.flight.map.hasMap && !root.videoFullScreen
        interactive: root.state === "flight"
        toolBarHeight: root.state === "flight" ? flightPage.mapToolBarHeight : 0
    }
}
