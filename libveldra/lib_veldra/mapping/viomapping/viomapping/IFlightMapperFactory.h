/*
 * Declares the interface through which a caller asks about the mapping environment, sets it up and
 * obtains a flight mapper for given inputs.
 */
#pragma once

#include <viomapping/MappingTypes.h>
#include <viomapping/viomapping_export.h>

#include <dronespec/DroneSpecType.h>

#include <QDir>
#include <QObject>
#include <QStringList>

class QNetworkAccessManager;
// A forward declaration is enough, because the class is only passed by reference here.
class QObjectPrivate;

namespace korv {

class IFlightMapper;

/// The one object that knows whether this computer can map, can set the
/// mapping environment up, and makes one flight mapper per mapping.
class VIOMAPPING_EXPORT IFlightMapperFactory : public QObject
{
    Q_OBJECT
public:
    IFlightMapperFactory();
    explicit IFlightMapperFactory(QObject* parent);

    virtual IFlightMapper* createFlightMapper(QNetworkAccessManager* manager, const QStringList& videoFiles,
                                              const QString& logFile, const QDir& vioFolder,
                                              DroneSpecType::Type robotType, bool printProgress,
                                              QObject* parent) const = 0;
    virtual bool automaticEnvironmentSetupAvailable() const = 0;
    virtual EnvForMapping::EnvForMappingState environmentMappingState() = 0;
    virtual bool setupEnvironmentForMapping() = 0;
    virtual QString mappingBackendId() const = 0;
    virtual bool mappingBackendReady() const = 0;

signals:
    // The type is spelt with its namespace because Qt's string-based connections compare
    // signatures as text.
    void notifyMappingEnvStateChanged(const korv::EnvForMapping::EnvForMappingState& newState);

protected:
    // For a subclass that hands QObject its own private data object, derived from QObjectPrivate.
    IFlightMapperFactory(QObjectPrivate& d, QObject* parent);
};

} // namespace korv
