#include <coretools/OwnFileNotices.h>

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace korv {

namespace {

struct Notices
{
    QMutex mutex;
    QStringList told;
    /// How many of `told` a receiver has had.
    qsizetype handed = 0;
    OwnFileNotices::Receiver receiver;

    /// Hands the receiver what it has not had yet; called with the mutex held.
    void hand()
    {
        if (!receiver)
            return;
        for (; handed < told.size(); ++handed)
            receiver(told.at(handed));
    }
};

Notices& notices()
{
    static Notices state;
    return state;
}

} // namespace

void OwnFileNotices::tell(const QString& text)
{
    Notices& state = notices();
    const QMutexLocker lock(&state.mutex);
    if (text.isEmpty() || state.told.contains(text))
        return;
    state.told.append(text);
    state.hand();
}

void OwnFileNotices::setReceiver(Receiver receiver)
{
    Notices& state = notices();
    const QMutexLocker lock(&state.mutex);
    state.receiver = std::move(receiver);
    state.hand();
}

QStringList OwnFileNotices::told()
{
    Notices& state = notices();
    const QMutexLocker lock(&state.mutex);
    return state.told;
}

} // namespace korv
