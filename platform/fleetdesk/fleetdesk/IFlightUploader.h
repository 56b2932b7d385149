#pragma once

#include <fleetdesk/fleetdesk_export.h>

#include <QMap>
#include <QSet>
#include <QString>

namespace korv {

/// Uploads the objects of a flight to the fleet-management service.
///
/// The objects are named texts: the key is the object's name on the service,
/// the value its content. A plain polymorphic value class (not a QObject):
/// copyable, and nothing of the service is reached through it but the two
/// operations below.
class FLEETDESK_EXPORT IFlightUploader
{
public:
    IFlightUploader();
    IFlightUploader(const IFlightUploader& other);
    IFlightUploader(IFlightUploader&& other) noexcept;
    IFlightUploader& operator=(const IFlightUploader& other);
    IFlightUploader& operator=(IFlightUploader&& other) noexcept;
    virtual ~IFlightUploader();

    /// The names of the objects the service already holds.
    virtual QSet<QString> listRemoteObjects() const = 0;
    /// Uploads every object of the map; true when the service took them all.
    virtual bool uploadObjects(const QMap<QString, QString>& objects) = 0;
};

} // namespace korv
