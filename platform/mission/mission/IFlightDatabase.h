#pragma once

#include <mission/mission_export.h>

#include <robot/FlightDescriptorData.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace korv {

/// The flights the application knows, one entry per flight file path
/// (`FlightDescriptorData::ekvoFilePath`). Each operation answers true on
/// success; after a failure, `lastError` tells why.
class MISSION_EXPORT IFlightDatabase : public QObject
{
    Q_OBJECT

public:
    explicit IFlightDatabase(QObject* parent = nullptr);
    ~IFlightDatabase() override;

    /// Stores the flight under its file path, replacing an entry of that path.
    virtual bool addFlight(const FlightDescriptorData& data) = 0;
    virtual bool removeFlight(const QString& path) const = 0;
    virtual bool containsFlight(const QString& path) const = 0;
    /// Moves the entry of `oldPath` to `newPath`.
    virtual bool relocateFlight(const QString& oldPath, const QString& newPath) = 0;
    /// Keeps in the entry of `path` when its flight was last opened
    /// (`FlightDescriptorData::lastOpenedDateTimeUtc`); the rest of the
    /// entry stays. Fails when no entry of that path is stored. The base
    /// finds the entry by `listFlights` and stores it again by `addFlight`.
    virtual bool setLastOpened(const QString& path, const QDateTime& dateTimeUtc);
    /// Every stored flight, in ascending path order.
    virtual QList<FlightDescriptorData> listFlights() const = 0;
    /// The `count` stored flights of the latest dates, the latest first (of
    /// one date, in ascending path order). The base lists every flight and
    /// keeps those; a database may find them without reading the others.
    virtual QList<FlightDescriptorData> listNewestFlights(qsizetype count) const;
    /// Why the calling thread's last failed operation failed (empty when it
    /// did not say). The base answers an empty text.
    virtual QString lastError() const;
};

} // namespace korv
