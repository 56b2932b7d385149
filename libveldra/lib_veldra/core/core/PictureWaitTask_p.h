#pragma once

#include <core/CoreTasks.h>
#include <core/core_export.h>

#include <QList>
#include <QPointer>

#include <functional>

namespace korv {

class ISnapshot;

/// A task whose work needs pictures that may still be on their way (a new
/// point's picture is read from the video after the point was made).
///
/// Once started, it waits on its own thread, without blocking it, until none
/// of the given snapshots awaits its picture (`ISnapshot::awaitsPicture`):
/// each has its picture, was answered without one, or is gone. Meanwhile its
/// progress is the number of those pictures that arrived out of their
/// number. Then `prepare`, on that thread, reads what the work needs (the
/// pictures as they are now) and answers the work function, which runs on
/// the global pool as a `ConcurrentTask`'s does. An abort while waiting ends
/// the task aborted, without `prepare`. With no snapshot to wait for, the
/// work is prepared at once.
class CORE_EXPORT PictureWaitTask : public BoolTask
{
public:
    using Prepare = std::function<Function()>;

    PictureWaitTask(const QList<ISnapshot*>& awaited, Prepare prepare);
    ~PictureWaitTask() override;

    static QSharedPointer<PictureWaitTask> create(const QList<ISnapshot*>& awaited, Prepare prepare);

    /// The snapshots of the list that await their picture now.
    static QList<ISnapshot*> awaiting(const QList<ISnapshot*>& snapshots);

protected:
    bool startTask() override;

private:
    void check();
    void stopWaiting();

    QList<QPointer<ISnapshot>> m_awaited;
    Prepare m_prepare;
    QList<QMetaObject::Connection> m_connections;
    bool m_waiting = false;
};

} // namespace korv
