#include "coretools/ReplyGuard.h"

#include "coretools/Logging_p.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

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

/// The port of an address, the scheme's own when it names none.
quint16 portOf(const QUrl& url)
{
    return quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

/// Shuts down (without closing: the descriptors stay their owners') every
/// TCP connection of this process to one of `addresses` on `port` that has
/// bytes waiting to be read. A connection that Qt's HTTP thread keeps
/// reading a byte at a time always has; one whose bytes are read as they
/// come (another transfer from the same server) seldom has, and is left
/// alone.
void shutDownConnections(const QList<QHostAddress>& addresses, quint16 port)
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return;
    const int listing = ::dirfd(descriptors);
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == listing)
            continue;
        struct stat status{};
        if (::fstat(int(fd), &status) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof(peer);
        if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        quint16 peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
        else
            continue;
        const QHostAddress peerAddress(reinterpret_cast<const sockaddr*>(&peer));
        const bool ours = peerPort == port
            && std::any_of(addresses.cbegin(), addresses.cend(), [&peerAddress](const QHostAddress& address) {
                   return address.isEqual(peerAddress, QHostAddress::TolerantConversion);
               });
        int waiting = 0;
        if (!ours || ::ioctl(int(fd), FIONREAD, &waiting) != 0 || waiting <= 0)
            continue;
        // Ended at once when Qt closes it (a reset, not a goodbye the server
        // might never hear while its sending waits).
        const linger abortive{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        ::shutdown(int(fd), SHUT_RDWR);
    }
    ::closedir(descriptors);
}

/// Shuts down this process's connections to `host` (a name or an address)
/// on `port`. A name is looked up through Qt's cache of names, where the
/// connection's own look-up left its addresses, so it is seldom asked again.
void shutDownConnections(const QString& host, quint16 port)
{
    if (host.isEmpty())
        return;
    const QHostAddress address(host);
    if (!address.isNull()) {
        shutDownConnections({address}, port);
        return;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QHostInfo::lookupHost(host, application,
                              [port](const QHostInfo& info) { shutDownConnections(info.addresses(), port); });
    }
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
    , m_source(reply->url())
    , m_stall(new QTimer(this))
{
    QNetworkProxy proxy = reply->manager() ? reply->manager()->proxy() : QNetworkProxy();
    if (proxy.type() == QNetworkProxy::DefaultProxy) {
        QNetworkProxyFactory* factory = reply->manager() ? reply->manager()->proxyFactory() : nullptr;
        const QNetworkProxyQuery query(m_source);
        proxy = (factory ? factory->queryProxy(query) : QNetworkProxyFactory::proxyForQuery(query)).value(0);
    }
    if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy) {
        m_proxyHost = proxy.hostName();
        m_proxyPort = proxy.port();
    }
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
    connect(reply, &QNetworkReply::finished, this, &ReplyGuard::onFinished);
}

ReplyGuard::~ReplyGuard()
{
    if (!m_finished && !m_headersIn)
        endConnections();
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
    // A new request goes out: its headers are still to come.
    m_headersIn = false;
    m_source = target;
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
    m_headersIn = true;
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && m_limits.maxBytes >= 0 && announced > m_limits.maxBytes) {
        refuse(tr("The answer from %1 announces %2, more than %3")
                   .arg(peer(), sizeText(announced), sizeText(m_limits.maxBytes)));
    }
}

void ReplyGuard::onFinished()
{
    m_finished = true;
    m_stall->stop();
    if (m_deadline)
        m_deadline->stop();
    if (m_reply->error() != QNetworkReply::NoError && !m_headersIn)
        endConnections();
}

void ReplyGuard::endConnections() const
{
    // The answer's headers were still coming: Qt's HTTP thread may still be
    // reading them, and only the end of its connection stops it.
    shutDownConnections(m_source.host(), portOf(m_source));
    if (!m_proxyHost.isEmpty())
        shutDownConnections(m_proxyHost, m_proxyPort);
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
