#pragma once

#include <mission/mission_export.h>

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QString>

namespace korv {

class ISnapshot;

/// The process-wide index of live snapshots by id. Snapshots are made on
/// the main thread and on the workers that read flight files, so it is
/// locked; a snapshot it answers is used on the main thread.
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

    mutable QMutex m_mutex;
    QHash<QString, QPointer<ISnapshot>> m_snapshots;
};

} // namespace korv
