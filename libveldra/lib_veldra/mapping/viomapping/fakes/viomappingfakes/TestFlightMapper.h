#pragma once

#include <viomappingfakes/viomappingfakes_export.h>

#include <viomapping/IFlightMapper.h>

namespace korv {

class TestMappingEngine;

/// A flight mapper over a `TestMappingEngine` of its own (its child). The
/// options are read as the real mapper reads them (same keys and defaults,
/// 20 tracking failures allowed, 1 optimisation round) and handed to the
/// engine's `mapFlight`; the engine's `trackingComplete` maps are relayed as
/// `temporaryMapGenerated`.
class VIOMAPPINGFAKES_EXPORT TestFlightMapper : public IFlightMapper
{
    Q_OBJECT

public:
    TestFlightMapper(const QStringList& videoFiles, const QString& logFile, const QDir& vioFolder,
                     DroneSpecType::Type robotType, QObject* parent);
    ~TestFlightMapper() override;

    TaskPtr buildMapForFlight(const QVariantMap& options, bool cleanUp) override;
    /// The engine's: three empty paths.
    VioMapFiles vioMapFiles() const override;
    IMappingEngine* mappingEngine() const override;

private:
    TestMappingEngine* m_engine;
};

} // namespace korv
