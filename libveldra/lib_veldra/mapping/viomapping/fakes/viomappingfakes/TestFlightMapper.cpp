/*
 * Implements a flight mapper that leaves the work to a TestMappingEngine of its own.
 * buildMapForFlight turns the options map into arguments for the engine and gives back the
 * engine's task without starting it. While that task runs, the engine's trackingComplete comes out
 * of the mapper as temporaryMapGenerated, and the final map files are read straight from the
 * engine.
 */
#include "viomappingfakes/TestFlightMapper.h"

#include "viomappingfakes/TestMappingEngine.h"

#include <units/Time.h>

namespace korv {

namespace {
// Both numbers go to the engine as they are; the options map cannot change them.
constexpr ushort allowedTrackingFailures = 20;
constexpr ushort optimizationRounds = 1;
} // namespace

TestFlightMapper::TestFlightMapper(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                                   DroneSpecType::Type robotType, QObject* parent)
    : IFlightMapper(videoFiles, logFile, vioFolder, robotType, parent)
    , m_engine(new TestMappingEngine(this))
{
    // The engine is a child of the mapper, so the connection needs no cleaning up. The failure
    // count is dropped, since temporaryMapGenerated carries just the maps.
    connect(m_engine, &IMappingEngine::trackingComplete, this,
            [this](ushort nbFailure, const QList<VioMapFiles>& mapFiles) {
                Q_UNUSED(nbFailure)
                emit temporaryMapGenerated(mapFiles);
            });
}

TestFlightMapper::~TestFlightMapper() = default;

TaskPtr TestFlightMapper::buildMapForFlight(const QVariantMap& options, bool cleanUp)
{
    const QString robotId = options.value(RobotIdKey, DefaultRobotId).toString();
    const QString flightUuid = options.value(FlightUuidKey, DefaultFlightUuid).toString();
    // Start and stop are read as seconds. A missing key, or a value that is not a number, gives 0.
    const Time start(options.value(StartKey, 0.0).toDouble(), sec, true);
    const Time stop(options.value(StopKey, 0.0).toDouble(), sec, true);
    const bool doCalibration = options.value(DoCalibrationKey, false).toBool();
    const bool useCamImuCalibFile = options.value(UseCamImuCalibFileKey, false).toBool();
    const bool overwriteExport = options.value(OverwriteExportKey, true).toBool();
    // A null task, which the engine gives for a folder it refuses, reaches the caller unchanged
    // and has to be checked before start().
    return m_engine->mapFlight(videoFiles(), logFile(), vioFolder(), flightUuid, robotId, robotType(), start, stop,
                               allowedTrackingFailures, optimizationRounds, doCalibration, useCamImuCalibFile,
                               overwriteExport, cleanUp);
}

VioMapFiles TestFlightMapper::vioMapFiles() const
{
    return m_engine->vioMapFiles();
}

IMappingEngine* TestFlightMapper::mappingEngine() const
{
    return m_engine;
}

} // namespace korv
