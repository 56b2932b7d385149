/*
 * Makes the base engine concrete with stub overrides, so tests can call its extraction steps
 * directly, without a mapping run; the using declarations turn those protected steps public.
 */
#pragma once

#include <viomapping/IMappingEngine.h>

namespace korv {

// An engine without back end, opening the protected extraction steps to the tests.
class TestEngine : public IMappingEngine
{
public:
    using IMappingEngine::IMappingEngine;

    // Starts nothing and returns a null task, so a caller must not dereference the result.
    TaskPtr mapFlight(const QStringList&, const QString&, const QDir&, const QString&, const QString&,
                      DroneSpecType::Type, const Time&, const Time&, ushort, ushort, bool, bool, bool,
                      bool) override
    {
        return {};
    }
    TaskPtr update() override { return {}; }
    // Reports unavailable and leaves the message argument as the caller passed it.
    bool checkAvailability(QString&) override { return false; }
    QString backendRuntime() const override { return QStringLiteral("test"); }
    VioMapFiles vioMapFiles() const override { return {}; }

    using IMappingEngine::cleanUpResources;
    using IMappingEngine::createMissingImuData;
    using IMappingEngine::extractFlightDataFromKvn;
    using IMappingEngine::extractFlightDataFromLog;
    using IMappingEngine::extractImuFromLog;
    using IMappingEngine::extractImuFromRobot;

protected:
    bool initialize(QSharedPointer<TaskInfo>) override { return true; }
};

} // namespace korv
