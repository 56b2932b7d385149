#pragma once

#include <logbook/logbook_export.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// The local store of the drones' logbook flights and of their upload state.
///
/// The robot connection lists, adds and updates flights while it downloads a
/// drone's logbook; the logbook upload reads the flights that are not uploaded
/// yet and marks each one uploaded once the cloud accepted it.
class LOGBOOK_EXPORT IFlightLogbookDatabase : public QObject
{
    Q_OBJECT

public:
    /// One stored logbook flight.
    struct Flight
    {
        QString uid;        ///< The flight's unique id.
        int version = 0;    ///< Version of the flight data, as the drone lists it.
        QString flightData; ///< The flight data JSON text, stored unparsed.
        bool uploaded = false; ///< The flight was sent to the cloud.

        bool operator==(const Flight& other) const
        {
            return uid == other.uid && version == other.version && flightData == other.flightData
                && uploaded == other.uploaded;
        }
        bool operator!=(const Flight& other) const { return !(*this == other); }

        /// True when the record names a flight (its uid is not empty).
        bool isValid() const { return !uid.isEmpty(); }
    };

    explicit IFlightLogbookDatabase(QObject* parent);
    IFlightLogbookDatabase();
    ~IFlightLogbookDatabase() override;

    /// Inserts the flight as not uploaded, whatever its flag says; false when the
    /// uid is already stored or the store fails.
    virtual bool addFlight(const Flight& flight) = 0;
    /// Sets the version and the flight data of the stored flight with that uid and
    /// keeps its upload flag; true also when no flight has that uid.
    virtual bool updateFlight(const Flight& flight) = 0;
    /// The uid and version of every stored flight.
    virtual QHash<QString, int> listFlights() const = 0;
    /// The stored flight with that uid, or an invalid record when there is none.
    virtual Flight getFlight(const QString& uid) const = 0;
    /// Every stored flight that is not uploaded yet.
    virtual QList<Flight> getFlightsToUpload() const = 0;
    /// Marks the flight uploaded; true also when no flight has that uid.
    virtual bool setFlightUploaded(const QString& uid) = 0;

protected:
    /// For subclasses that carry Qt private object data.
    IFlightLogbookDatabase(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
