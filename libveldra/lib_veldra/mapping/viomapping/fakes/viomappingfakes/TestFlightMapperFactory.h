#pragma once

#include <viomappingfakes/viomappingfakes_export.h>

#include <viomapping/IFlightMapperFactory.h>

namespace korv {

/// A mapping environment that is always there: ready (3), no automatic
/// set-up, back end "backend_test" and ready; setting the environment up
/// succeeds at once and changes nothing. Each mapper it makes is a
/// `TestFlightMapper` (the network access manager and the progress flag are
/// not used).
class VIOMAPPINGFAKES_EXPORT TestFlightMapperFactory : public IFlightMapperFactory
{
    Q_OBJECT

public:
    explicit TestFlightMapperFactory(QObject* parent);
    TestFlightMapperFactory();
    ~TestFlightMapperFactory() override;

    IFlightMapper* createFlightMapper(QNetworkAccessManager* manager, const QStringList& videoFiles,
                                      const QString& logFile, const QDir& vioFolder, DroneSpecType::Type robotType,
                                      bool printProgress, QObject* parent) const override;
    bool automaticEnvironmentSetupAvailable() const override;
    EnvForMapping::EnvForMappingState environmentMappingState() override;
    bool setupEnvironmentForMapping() override;
    QString mappingBackendId() const override;
    bool mappingBackendReady() const override;

protected:
    TestFlightMapperFactory(QObjectPrivate& d, QObject* parent);
};

} // namespace korv
