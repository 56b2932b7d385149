#include "lumerisitems/NewsFeed.h"

#include "lumerisitems/LumerisPluginLogging_p.h"

#include <coretools/ReplyGuard.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {

namespace {

/// Reads a regular file of at most `maxBytes`, deciding from the opened file
/// itself (opened without blocking, so a pipe cannot hold the caller).
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (ok && !S_ISREG(status.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ok = false;
    } else if (ok && status.st_size > maxBytes) {
        *error = QStringLiteral("larger than %1").arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat));
        ok = false;
    }
    QFile file;
    if (ok && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *content = file.read(maxBytes + 1);
        if (content->size() > maxBytes) {
            *error = QStringLiteral("larger than %1").arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat));
            ok = false;
        } else if (file.error() != QFileDevice::NoError) {
            *error = file.errorString();
            ok = false;
        }
        return ok;
    }
    ::close(fd);
    return false;
}

} // namespace

NewsFeed::NewsFeed(QObject* parent)
    : QObject(parent)
{
}

NewsFeed::~NewsFeed()
{
    if (m_reply)
        m_reply->disconnect(this);
}

QString NewsFeed::address() const
{
    return m_address;
}

void NewsFeed::setAddress(const QString& address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit addressChanged();
    fetch();
}

bool NewsFeed::configured() const
{
    return !m_address.trimmed().isEmpty();
}

QUrl NewsFeed::source() const
{
    return m_source;
}

NewsFeed::Status NewsFeed::status() const
{
    return m_status;
}

QString NewsFeed::errorString() const
{
    return m_errorString;
}

bool NewsFeed::isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

void NewsFeed::abort()
{
    if (m_reply)
        m_reply->abort();
}

void NewsFeed::fetch()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (!m_source.isEmpty()) {
        m_source = QUrl();
        emit sourceChanged();
    }
    if (!configured()) {
        setStatus(Null, QString());
        return;
    }
    const QUrl url(m_address.trimmed());
    if (url.isLocalFile()) {
        readLocalFile(url.toLocalFile());
        return;
    }
    if (!isWebAddress(url.toString())) {
        fail(tr("The news feed's address is neither http, https nor a local file"));
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    ReplyGuard::prepare(request, false);
    QNetworkReply* reply = m_network->get(request);
    ReplyGuard::Limits limits;
    limits.maxBytes = MaxFeedBytes;
    limits.deadlineMs = FeedDeadlineMs;
    ReplyGuard::watch(reply, limits);
    m_reply = reply;
    setStatus(Loading, QString());
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void NewsFeed::readLocalFile(const QString& path)
{
    QByteArray content;
    QString error;
    if (!readRegularFile(path, MaxFeedBytes, &content, &error)) {
        fail(tr("The news feed %1 was not read: %2").arg(path, error));
        return;
    }
    publish(content);
}

void NewsFeed::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    ReplyGuard* guard = reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly);
    const QByteArray content = guard ? guard->take() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        fail(tr("The news feed was not read: %1").arg(guard ? guard->errorString() : reply->errorString()));
        return;
    }
    publish(content);
}

void NewsFeed::publish(const QByteArray& feed)
{
    if (!m_folder.isValid()) {
        fail(tr("The news feed has no folder to be kept in"));
        return;
    }
    // A new name for every copy, so the model reads it again.
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("feed-%1.xml").arg(++m_copies));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(feed) != feed.size() || !file.flush() || !file.commit()) {
        fail(tr("The news feed could not be kept: %1").arg(file.errorString()));
        return;
    }
    if (m_copies > 1)
        QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("feed-%1.xml").arg(m_copies - 1)));
    m_source = QUrl::fromLocalFile(path);
    emit sourceChanged();
    setStatus(Ready, QString());
}

void NewsFeed::fail(const QString& reason)
{
    qCWarning(lcLumerisPlugin).noquote() << reason;
    setStatus(Error, reason);
}

void NewsFeed::setStatus(Status status, const QString& errorString)
{
    if (status == m_status && errorString == m_errorString)
        return;
    m_status = status;
    m_errorString = errorString;
    emit statusChanged();
}

} // namespace korv
