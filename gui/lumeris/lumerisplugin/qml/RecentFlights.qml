import QtQuick
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The recent flights of the home page: the flight grid over the flight
// library with a search box in its title; the default content goes into the
// grid's extra header. An opened flight is shown through the host's
// `openFlightPreview`.
FlightGridView {
    id: root
    default property alias content: root.extraHeader
    identifier: "recent_flights"
    groupByInspection: false
    model: root.veldramodel ? root.veldramodel.flights.flights : null
    // The search's rows once its text is applied: until then (the box's typing
    // delay) the grid keeps the rows it shows, so its tiles are made once.
    proxy: search.editing && search.proxy.search !== "" ? search.proxy : (root.model ? root.model.proxy : null)

    title: Chapter {
        title: qsTr("Recent flights")
        width: root.width
        C.SearchBox {
            id: search
            objectName: "search"
            width: 300
            showPopup: false
            model: root.model ? root.model.model : null
            delegate: Text {
                id: result
                required property var modelData
                readonly property bool hovered: resultHover.hovered
                text: result.modelData.flightDisplay + " - " + result.modelData.inspectionName
                font.pointSize: 16
                color: palette.windowText
                HoverHandler { id: resultHover }
                C.ToolTip { target: result; text: result.modelData.rootPath }
                TapHandler {
                    onTapped: {
                        search.close()
                        result.modelData.open()
                    }
                }
            }
        }
        buttons: C.Button {
            objectName: "openFlight"
            identifier: "welcome_page_open_existing_from_ekvo"
            text: qsTr("Open flight...")
            tooltip: qsTr("Open an existing flight from an .ekvo file")
            height: 25
            onClicked: fileDialog.open()
        }
    }

    readonly property C.FileDialog fileDialog: C.FileDialog {
        id: fileDialog
        title: qsTr("Please choose a flight to open")
        nameFilters: [qsTr("Flight (*.ekvo)")]
        defaultSuffix: "ekvo"
        onAccepted: root.veldramodel.openFlight(PathCleaner.clean(fileDialog.file))
    }

    readonly property Connections opener: Connections {
        target: root.veldramodel
        function onFlightOpened(uid) { openFlightPreview(uid) }
        function onFlightAlreadyOpened(uid) { openFlightPreview(uid) }
    }
}
