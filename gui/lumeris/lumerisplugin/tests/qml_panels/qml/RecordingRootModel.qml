import QtQuick

// The root model as the panels call it, each call handed on to the real one
// (`model`) and the mapping requests kept in `mappings`.
QtObject {
    property var model: null
    property var mappings: []
    readonly property int mappingEnvSate: model.mappingEnvSate
    readonly property string currentWindowsVersion: model.currentWindowsVersion

    function mapFlight(flightId, start, stop, quality, calibrate, useCalibrationFile) {
        mappings = mappings.concat([[flightId, start, stop, quality, calibrate, useCalibrationFile]])
        model.mapFlight(flightId, start, stop, quality, calibrate, useCalibrationFile)
    }
    function automaticEnvironmentSetupAvailable() { return model.automaticEnvironmentSetupAvailable() }
    function setupEnvironmentForMapping() { return model.setupEnvironmentForMapping() }
    function rebootComputer() { model.rebootComputer() }
    function exportLidarData(flight, folder) { model.exportLidarData(flight, folder) }
}
