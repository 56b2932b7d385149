import QtQuick
import Lumeris 1.0

// The save dialog of a flight report: Word or PDF, then the report of the
// flight at the chosen path.
FlightSaveDialog {
    id: root
    property FlightModel flight: null
    title: qsTr("Please choose where to save the report")
    nameFilters: [qsTr("Microsoft Word (*.docx)"), qsTr("PDF (*.pdf)")]
    flightDir: flight ? flight.dir : ""
    onChosen: function(path) { if (root.flight) root.flight.createDocxReport(path) }
}
