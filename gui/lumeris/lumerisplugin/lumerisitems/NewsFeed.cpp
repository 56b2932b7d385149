/*
 * Turns an address into a numbered file in a private temporary folder, for the news strip's feed
 * and for its pictures. A changed address starts a fetch, which reads a local file within the call
 * or waits for a guarded network reply. Both ways meet in the step that writes the copy, and a
 * failure at any point ends as a logged error status. The reply held as current decides which
 * answer still counts, so only the latest fetch can set the source.
 */
#include "lumerisitems/NewsFeed.h"

#include "lumerisitems/LumerisPluginLogging_p.h"

#include <coretools/RegularFile.h>
#include <coretools/ReplyGuard.h>
#include <coretools/WholeFileWriter.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>


namespace korv {

NewsFeed::NewsFeed(QObject* parent)
    : NewsFeed(Kind::Feed, parent)
{
}

NewsFeed::NewsFeed(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

NewsFeed::~NewsFeed()
{
    // Cuts the connection while the members still exist, so that a late finished signal cannot run
    // onFinished on a half-destroyed object.
    if (m_reply)
        m_reply->disconnect(this);
}

QString NewsFeed::address() const
{
    return m_address;
}

void NewsFeed::setAddress(const QString& address)
{
    // Setting the same text again does not repeat the fetch, not even after an error.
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
    // The connection stays, unlike in fetch, so the aborted reply still reaches onFinished and its
    // error becomes the status.
    if (m_reply)
        m_reply->abort();
}

void NewsFeed::fetch()
{
    if (m_reply) {
        // Disconnecting comes first because abort itself emits finished, which would report the
        // dropped fetch as an error. onFinished then never sees this reply, so it is released
        // here.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // The old source goes before the new fetch starts, which is why fail need not clear it.
    if (!m_source.isEmpty()) {
        m_source = QUrl();
        emit sourceChanged();
    }
    if (!configured()) {
        setStatus(Null, QString());
        return;
    }
    const QUrl url(m_address.trimmed());
    // A picture skips this branch, so its file address falls through to the web check and is
    // refused.
    if (m_kind == Kind::Feed && url.isLocalFile()) {
        readLocalFile(url.toLocalFile());
        return;
    }
    if (!isWebAddress(url.toString())) {
        fail(m_kind == Kind::Feed ? tr("The news feed's address is neither http, https nor a local file")
                                  : tr("The news picture's address is neither http nor https"));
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
    // The lambda carries its own reply, so that onFinished can tell it from the one now current.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

// Works within the call, so a local feed goes to Ready or Error without passing through Loading.
void NewsFeed::readLocalFile(const QString& path)
{
    QByteArray content;
    QString error;
    // Opened only as a regular file under the feed's cap: a pipe or a device
    // named as the feed cannot hold the program.
    if (!RegularFile::read(path, MaxFeedBytes, content, &error)) {
        fail(tr("The news feed was not read: %1").arg(error));
        return;
    }
    publish(content);
}

void NewsFeed::onFinished(QNetworkReply* reply)
{
    // Deleted later, not at once, because this runs inside the reply's own signal.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    // The body comes from the guard, a direct child of the reply, and not from the reply itself.
    ReplyGuard* guard = reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly);
    const QByteArray content = guard ? guard->take() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        const QString reason = guard ? guard->errorString() : reply->errorString();
        fail(m_kind == Kind::Feed ? tr("The news feed was not read: %1").arg(reason)
                                  : tr("The news picture was not read: %1").arg(reason));
        return;
    }
    publish(content);
}

void NewsFeed::publish(const QByteArray& feed)
{
    if (!m_folder.isValid()) {
        fail(m_kind == Kind::Feed ? tr("The news feed has no folder to be kept in")
                                  : tr("The news picture has no folder to be kept in"));
        return;
    }
    // A new name for every copy, so the model reads it again; a picture's
    // copy has no suffix, so its reader takes its format from its bytes.
    const QString name = m_kind == Kind::Feed ? QStringLiteral("feed-%1.xml") : QStringLiteral("picture-%1");
    // The counter rises before use: the first feed is feed-1.xml, the next feed-2.xml, after which
    // feed-1.xml is removed.
    const QString path = QDir(m_folder.path()).filePath(name.arg(++m_copies));
    QString error;
    if (!WholeFileWriter::writeFile(path, feed, &error)) {
        fail(m_kind == Kind::Feed ? tr("The news feed could not be kept: %1").arg(error)
                                  : tr("The news picture could not be kept: %1").arg(error));
        return;
    }
    if (m_copies > 1)
        QFile::remove(QDir(m_folder.path()).filePath(name.arg(m_copies - 1)));
    // The source is set before Ready is announced, so a handler of the status finds the file's
    // address.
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
    // Status and reason share one signal: Error with a new reason is announced, Error with the
    // same reason is not.
    if (status == m_status && errorString == m_errorString)
        return;
    m_status = status;
    m_errorString = errorString;
    emit statusChanged();
}

NewsPicture::NewsPicture(QObject* parent)
    : NewsFeed(Kind::Picture, parent)
{
}

NewsPicture::~NewsPicture() = default;

} // namespace korv
