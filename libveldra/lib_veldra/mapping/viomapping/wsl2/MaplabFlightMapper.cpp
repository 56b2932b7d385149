/*
 * Turns a flight's stored inputs and a map of options into one call of the mapping engine, which
 * the constructor creates as a child. The task goes back to the caller, while tracking results
 * arrive later through the engine's signal and are passed on from here.
 */
#include "wsl2/MaplabFlightMapper.h"

#include "wsl2/Wsl2MaplabEngine.h"

#include <units/Time.h>

namespace korv {

MaplabFlightMapper::MaplabFlightMapper(QNetworkAccessManager* manager, const QStringList& videoFiles,
                                       const QString& logFile, const QDir& vioFolder, DroneSpecType::Type robotType,
                                       bool printProgress, QObject* parent)
    : IFlightMapper(videoFiles, logFile, vioFolder, robotType, parent)
    , m_engine(new Wsl2MaplabEngine(manager, printProgress, this))
{
    connect(m_engine, &IMappingEngine::trackingComplete, this, &MaplabFlightMapper::onTrackingComplete);
}

MaplabFlightMapper::~MaplabFlightMapper() = default;

TaskPtr MaplabFlightMapper::buildMapForFlight(const QVariantMap& options, bool cleanUp)
{
    if (!m_engine)
        return TaskPtr();
    // A missing key takes the default given beside it: without any options there is no
    // calibration, no calibration file is used and an earlier export is overwritten.
    const QString robotId = options.value(RobotIdKey, DefaultRobotId).toString();
    const QString flightUuid = options.value(FlightUuidKey, DefaultFlightUuid).toString();
    // Start and stop are read as seconds; a missing value or text that isn't a number becomes 0.
    const Time start(options.value(StartKey, 0).toDouble(), sec, true);
    const Time stop(options.value(StopKey, 0).toDouble(), sec, true);
    const bool doCalibration = options.value(DoCalibrationKey, false).toBool();
    const bool useCalibrationFile = options.value(UseCamImuCalibFileKey, false).toBool();
    const bool overwriteExport = options.value(OverwriteExportKey, true).toBool();
    return m_engine->mapFlight(videoFiles(), logFile(), vioFolder(), flightUuid, robotId, robotType(), start, stop,
                               maxTrackingFailures, optimizationRounds, doCalibration, useCalibrationFile,
                               overwriteExport, cleanUp);
}

VioMapFiles MaplabFlightMapper::vioMapFiles() const
{
    return m_engine ? m_engine->vioMapFiles() : VioMapFiles();
}

IMappingEngine* MaplabFlightMapper::mappingEngine() const
{
    return m_engine;
}

void MaplabFlightMapper::onTrackingComplete(ushort nbFailure, QList<VioMapFiles> mapFiles)
{
    // The count is stored before the signal goes out, so a directly connected slot that reads it
    // sees the value of this run.
    setTrackingFailuresCount(nbFailure);
    emit temporaryMapGenerated(mapFiles);
}

} // namespace korv
