#pragma once

#include <viomapping/IFlightMapper.h>
#include <viomapping/VioMapFiles.h>
#include <viomapping/viomapping_export.h>

#include <dronespec/DroneSpecType.h>
#include <tasks/Tasks.h>

#include <QDir>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class QNetworkAccessManager;

namespace korv {

class IMappingEngine;
class Wsl2MaplabEngine;

/// The flight mapper: keeps one flight's inputs, owns a WSL 2 mapping engine
/// (its child) and turns an options map (keys of `IFlightMapper`) into one
/// run of the engine with 20 allowed tracking failures and one optimisation
/// round. The tracking sub-maps of the run are relayed as
/// `temporaryMapGenerated`.
///
/// The constructor lets `Wsl2Exception` through when WSL 2 is not available;
/// no mapper exists then. An engine serves one run: a second
/// `buildMapForFlight` answers a null task.
class VIOMAPPING_EXPORT MaplabFlightMapper : public IFlightMapper
{
    Q_OBJECT

public:
    static constexpr ushort maxTrackingFailures = 20;
    static constexpr ushort optimizationRounds = 1;

    MaplabFlightMapper(QNetworkAccessManager* manager, const QStringList& videoFiles, const QString& logFile,
                       const QDir& vioFolder, DroneSpecType::Type robotType, bool printProgress,
                       QObject* parent = nullptr);
    ~MaplabFlightMapper() override;

    /// The run's task, not started; null when the engine refused the run.
    TaskPtr buildMapForFlight(const QVariantMap& options, bool cleanUp) override;
    VioMapFiles vioMapFiles() const override;
    IMappingEngine* mappingEngine() const override;

public slots:
    void onTrackingComplete(ushort nbFailure, QList<korv::VioMapFiles> mapFiles);

private:
    Wsl2MaplabEngine* m_engine = nullptr;
};

} // namespace korv
