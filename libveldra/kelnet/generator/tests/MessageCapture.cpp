/*
 * Collects Qt warnings through a message handler that fills one static list. The constructor and
 * destructor swap the handler and clear that list, so captures share it and must not overlap.
 */
#include "MessageCapture.h"

namespace {

QStringList& captured()
{
    static QStringList messages;
    return messages;
}

void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        captured().append(message);
}

} // namespace

MessageCapture::MessageCapture()
    : m_previous(qInstallMessageHandler(capture))
{
    captured().clear();
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    captured().clear();
}

QStringList MessageCapture::warnings() const
{
    return captured();
}

QStringList MessageCapture::take()
{
    QStringList all = captured();
    captured().clear();
    return all;
}
