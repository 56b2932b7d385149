import QtQuick
import Lumeris 1.0

// A flight of the shared world opened through the real core: its video made
// by ffmpeg (`seconds` at `fps`, none when 0) and, when given, the radiation
// records [log time s, dose rate uSv/h, dose uSv] set on its drone before
// its flight model is made. `olderModel` gives it an older model's log,
// which gives no video offset.
QtObject {
    id: fixture
    property var veldramodel: null
    property string uuid: ""
    property var flight: null

    function open(seconds, fps, radiation, olderModel) {
        uuid = lumerisTest.writeFlights(1)[0]
        if (seconds > 0 && !panelsTest.makeVideo(uuid, seconds, fps))
            return null
        if (olderModel && !panelsTest.useOlderModelLog(uuid, seconds))
            return null
        veldramodel.openFlight(lumerisTest.flightFile(uuid))
        if (!lumerisTest.runTasks())
            return null
        if (radiation && !panelsTest.setRadiation(uuid, radiation))
            return null
        flight = FlightModelFactory.create(uuid, fixture)
        return flight
    }
}
