#include "coretools/ReplyGuard.h"

#include "coretools/Logging_p.h"

#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace korv {

namespace {

int testStallTimeoutMs = 0;
int testDeadlineMs = 0;

int effectiveDeadlineMs(int deadlineMs)
{
    return deadlineMs > 0 && testDeadlineMs > 0 ? testDeadlineMs : deadlineMs;
}

/// A size in whole KiB, MiB or GiB when it is one, else in bytes.
QString sizeText(qint64 bytes)
{
    const bool whole = bytes >= 1024 && bytes % 1024 == 0 && (bytes < (1 << 20) || bytes % (1 << 20) == 0)
        && (bytes < (qint64(1) << 30) || bytes % (qint64(1) << 30) == 0);
    return whole ? QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeIecFormat)
                 : QStringLiteral("%1 bytes").arg(bytes);
}

QString seconds(int ms)
{
    return QLocale::c().toString(ms / 1000.0, 'g', 3);
}

/// The scheme, host and port of an address, the port made explicit.
QString originOf(const QUrl& url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':')
        + QString::number(url.port(defaultPort));
}

} // namespace

void ReplyGuard::prepare(QNetworkRequest& request, bool credentials)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         credentials ? QNetworkRequest::UserVerifiedRedirectPolicy
                                     : QNetworkRequest::NoLessSafeRedirectPolicy);
}

ReplyGuard* ReplyGuard::watch(QNetworkReply* reply, const Limits& limits)
{
    return reply ? new ReplyGuard(reply, limits) : nullptr;
}

ReplyGuard::ReplyGuard(QNetworkReply* reply, const Limits& limits)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_origin(reply->url())
    , m_stall(new QTimer(this))
{
    // Qt holds at most this much of the answer for the guard to read: the
    // network waits for a slow reader instead of filling memory.
    reply->setReadBufferSize(ReadBufferBytes);
    m_stall->setSingleShot(true);
    m_stall->setInterval(stallTimeoutMs());
    connect(m_stall, &QTimer::timeout, this, [this] {
        refuse(tr("No data received from %1 for %2 s").arg(peer(), seconds(m_stall->interval())));
    });
    m_stall->start();
    const int deadline = effectiveDeadlineMs(limits.deadlineMs);
    if (deadline > 0) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this, deadline] {
            refuse(tr("The answer from %1 did not arrive within %2 s").arg(peer(), seconds(deadline)));
        });
        m_deadline->start(deadline);
    }
    // Connected before the owner's own handlers, so the owner finds the
    // bytes already counted.
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        onActivity();
        readAvailable();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::onMetaData);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyGuard::onActivity);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyGuard::onActivity);
    connect(reply, &QNetworkReply::redirected, this, &ReplyGuard::onRedirected);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_stall->stop();
        if (m_deadline)
            m_deadline->stop();
    });
}

QByteArray ReplyGuard::take()
{
    readAvailable();
    return std::exchange(m_pending, QByteArray());
}

qint64 ReplyGuard::received() const
{
    return m_received;
}

QString ReplyGuard::failure() const
{
    return m_failure;
}

QString ReplyGuard::errorString() const
{
    return m_failure.isEmpty() ? m_reply->errorString() : m_failure;
}

void ReplyGuard::setTimeLimitsForTesting(int stallTimeoutMs, int deadlineMs)
{
    testStallTimeoutMs = qMax(0, stallTimeoutMs);
    testDeadlineMs = qMax(0, deadlineMs);
}

int ReplyGuard::stallTimeoutMs()
{
    return testStallTimeoutMs > 0 ? testStallTimeoutMs : StallTimeoutMs;
}

void ReplyGuard::refuse(const QString& failure)
{
    if (!m_failure.isEmpty() || m_reply->isFinished())
        return;
    m_failure = failure;
    m_pending.clear();
    qCWarning(coreToolsLog).noquote() << failure;
    m_reply->abort();
}

void ReplyGuard::readAvailable()
{
    if (!m_failure.isEmpty() || !m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_limits.maxBytes >= 0 && m_received > m_limits.maxBytes) {
        refuse(tr("The answer from %1 is larger than %2").arg(peer(), sizeText(m_limits.maxBytes)));
        return;
    }
    m_pending += chunk;
}

void ReplyGuard::onRedirected(const QUrl& target)
{
    onActivity();
    if (!m_limits.credentials)
        return;
    if (originOf(target) != originOf(m_origin)) {
        refuse(tr("Refused a redirect to %1: the request carries credentials for %2")
                   .arg(target.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                        | QUrl::RemoveFragment)
                            .toDisplayString(),
                        peer()));
        return;
    }
    emit m_reply->redirectAllowed();
}

void ReplyGuard::onMetaData()
{
    onActivity();
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && m_limits.maxBytes >= 0 && announced > m_limits.maxBytes) {
        refuse(tr("The answer from %1 announces %2, more than %3")
                   .arg(peer(), sizeText(announced), sizeText(m_limits.maxBytes)));
    }
}

void ReplyGuard::onActivity()
{
    if (m_stall->isActive())
        m_stall->start();
}

QString ReplyGuard::peer() const
{
    return m_origin.host().isEmpty() ? m_origin.toDisplayString() : m_origin.host();
}

} // namespace korv
