#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace korv {

/// Fetches the news feed and hands the news strip a bounded local copy of it
/// (`source`), which the strip's XML list model reads.
///
/// The feed's `address` is an http or https address, fetched with the
/// network bounds of the program (`ReplyGuard`): at most `MaxFeedBytes`
/// (4 MiB), complete within `FeedDeadlineMs`, failing after 30 s without
/// data; redirects are followed only over http and https. A `file:` address
/// is read only when it names a regular file of at most `MaxFeedBytes`,
/// checked before anything is read (a pipe, a device or a folder is refused
/// at once, so it never blocks the window). Any other address is refused.
///
/// While the address is empty the feed is not `configured` and nothing is
/// fetched. Each change of the address starts a new fetch and drops the one
/// under way. A fetch that fails leaves `source` empty, `status` at `Error`
/// and the reason in `errorString`; one that succeeds sets `source` to a new
/// file of the object's private folder (removed with the object).
///
/// `isWebAddress` tells an address the strip may load or open: an http or
/// https address with a host.
///
/// `NewsPicture` fetches a news item's picture the same way.
class NewsFeed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool configured READ configured NOTIFY addressChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    /// The largest feed read.
    static constexpr qint64 MaxFeedBytes = qint64(4) << 20;
    /// The whole feed arrives within this time.
    static constexpr int FeedDeadlineMs = 60000;

    explicit NewsFeed(QObject* parent = nullptr);
    ~NewsFeed() override;

    QString address() const;
    void setAddress(const QString& address);
    bool configured() const;
    QUrl source() const;
    Status status() const;
    QString errorString() const;

    Q_INVOKABLE static bool isWebAddress(const QString& address);

    /// Stops the fetch under way, if any (it then ends as an error).
    Q_INVOKABLE void abort();

signals:
    void addressChanged();
    void sourceChanged();
    void statusChanged();

protected:
    /// What is fetched: the feed, or a news item's picture.
    enum class Kind { Feed, Picture };
    NewsFeed(Kind kind, QObject* parent);

private:
    void fetch();
    void readLocalFile(const QString& path);
    void onFinished(QNetworkReply* reply);
    void publish(const QByteArray& feed);
    void fail(const QString& reason);
    void setStatus(Status status, const QString& errorString);

    const Kind m_kind = Kind::Feed;
    QString m_address;
    QUrl m_source;
    Status m_status = Null;
    QString m_errorString;
    QTemporaryDir m_folder;
    int m_copies = 0;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

/// A news item's picture, fetched as `NewsFeed` fetches the feed and within
/// the same bounds (at most `MaxFeedBytes`, complete within
/// `FeedDeadlineMs`, failing after 30 s without data), so a picture that
/// never ends, or never comes, holds neither the memory nor the card. Only
/// an http or https address is fetched: any other is refused, a local file
/// too. The card shows the copy (`source`) once it has arrived; a picture
/// that fails leaves `source` empty and the card without picture.
class NewsPicture : public NewsFeed
{
    Q_OBJECT

public:
    explicit NewsPicture(QObject* parent = nullptr);
    ~NewsPicture() override;
};

} // namespace korv
