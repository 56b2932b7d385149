#pragma once

#include <mission/mission_export.h>

#include <QHash>
#include <QPointer>
#include <QString>

namespace korv {

class ISnapshot;

/// The process-wide index of live snapshots by id. It is used from the main
/// (GUI) thread only: it has no lock.
class MISSION_EXPORT SnapshotRegistry
{
public:
    static SnapshotRegistry& get();

    /// The live snapshot with this id, or null.
    ISnapshot* snapshot(const QString& id) const;
    /// Adds (or replaces) the snapshot under its id; null is ignored.
    void registerSnapshot(ISnapshot* snapshot);
    /// Removes the entry of `id` when it holds `snapshot` (or a dead one).
    void unregisterSnapshot(const QString& id, const ISnapshot* snapshot);

private:
    SnapshotRegistry() = default;

    QHash<QString, QPointer<ISnapshot>> m_snapshots;
};

} // namespace korv
