#pragma once

#include <missionfakes/missionfakes_export.h>

#include <mission/IFlightDatabase.h>

#include <QMap>

namespace korv {

/// An in-memory flight database: a map from flight file path to descriptor,
/// in ascending (case-sensitive) path order, empty at construction.
///
/// Unlike the real database, every operation succeeds, and `removeFlight`
/// only asks for the removal: it emits `remove` and returns true whether or
/// not the path is stored; the entry goes in `onRemove`, which the
/// constructor connects to `remove` before anyone else can. On the owner's
/// thread the entry is gone when `removeFlight` returns; called from another
/// thread, the removal waits for the owner's event loop. `relocateFlight` of
/// a path that is not stored adds an otherwise empty descriptor under the
/// new path.
class MISSIONFAKES_EXPORT TestFlightDatabase : public IFlightDatabase
{
    Q_OBJECT

public:
    explicit TestFlightDatabase(QObject* parent = nullptr);
    ~TestFlightDatabase() override;

    /// Stores a copy under its file path, replacing an entry of that path.
    bool addFlight(const FlightDescriptorData& data) override;
    bool removeFlight(const QString& path) const override;
    bool containsFlight(const QString& path) const override;
    bool relocateFlight(const QString& oldPath, const QString& newPath) override;
    QList<FlightDescriptorData> listFlights() const override;

signals:
    void remove(const QString& path) const;

protected slots:
    void onRemove(const QString& path);

private:
    QMap<QString, FlightDescriptorData> m_flights;
};

} // namespace korv
