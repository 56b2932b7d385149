/*
 * Records a message's outcome and signals it.
 */
#include <kelnetqt/MessageWatcher.h>

namespace kelnetqt {

MessageWatcher::MessageWatcher(QObject* parent)
    : QObject(parent)
{
}

void MessageWatcher::setFinished(bool success)
{
    // Both flags are set before emitting, so slots can already read them.
    m_success = success;
    m_finished = true;
    if (success)
        emit this->success();
    else
        emit failure();
}

} // namespace kelnetqt
