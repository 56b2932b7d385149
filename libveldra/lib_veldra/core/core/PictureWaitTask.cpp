/*
 * Holds a task's work back until the awaited pictures have arrived. Starting connects the
 * snapshots' signals and the abort request to this object. Each snapshot signal leads to a
 * recount, and the recount that finds none outstanding ends the wait, has the work function
 * prepared and lets the base class run it.
 */
#include "core/PictureWaitTask_p.h"

#include <mission/ISnapshot.h>

#include <utility>

namespace korv {

PictureWaitTask::PictureWaitTask(const QList<ISnapshot*>& awaited, Prepare prepare)
    : BoolTask(Function()), m_prepare(std::move(prepare))
{
    for (ISnapshot* snapshot : awaited)
        m_awaited.append(snapshot);
}

PictureWaitTask::~PictureWaitTask()
{
    stopWaiting();
}

QSharedPointer<PictureWaitTask> PictureWaitTask::create(const QList<ISnapshot*>& awaited, Prepare prepare)
{
    return QSharedPointer<PictureWaitTask>(new PictureWaitTask(awaited, std::move(prepare)));
}

QList<ISnapshot*> PictureWaitTask::awaiting(const QList<ISnapshot*>& snapshots)
{
    QList<ISnapshot*> awaited;
    for (ISnapshot* snapshot : snapshots) {
        if (snapshot && snapshot->awaitsPicture())
            awaited.append(snapshot);
    }
    return awaited;
}

bool PictureWaitTask::startTask()
{
    m_waiting = true;
    for (const QPointer<ISnapshot>& snapshot : std::as_const(m_awaited)) {
        if (!snapshot)
            continue;
        m_connections << connect(snapshot, &ISnapshot::loadedChanged, this, &PictureWaitTask::check);
        // Looked at once the snapshot is gone, no longer while it goes.
        m_connections << connect(snapshot, &QObject::destroyed, this, &PictureWaitTask::check, Qt::QueuedConnection);
    }
    m_connections << connect(info().data(), &TaskInfo::abortRequested, this, [this] {
        if (!m_waiting)
            return;
        stopWaiting();
        onFinished();
    });
    // Covers pictures that arrived before the start, and an empty list, for which no signal would
    // ever come.
    check();
    return true;
}

void PictureWaitTask::check()
{
    if (!m_waiting)
        return;
    quint64 arrived = 0;
    // A deleted snapshot counts as arrived: of three, one deleted, one loaded and one still
    // awaiting give 2 of 3, and the wait goes on.
    for (const QPointer<ISnapshot>& snapshot : std::as_const(m_awaited))
        arrived += snapshot && snapshot->awaitsPicture() ? 0 : 1;
    info()->setProgress(arrived, quint64(m_awaited.size()));
    if (arrived < quint64(m_awaited.size()))
        return;
    // Ends the wait before preparing, so a destroyed signal still queued finds the flag cleared
    // and cannot start the work twice.
    stopWaiting();
    m_function = m_prepare();
    BoolTask::startTask();
}

void PictureWaitTask::stopWaiting()
{
    m_waiting = false;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

} // namespace korv
