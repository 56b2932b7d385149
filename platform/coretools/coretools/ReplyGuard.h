#pragma once

#include <coretools/coretools_export.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace korv {

/// The bounds one network answer keeps, the same for every request the
/// program makes.
///
/// `prepare` readies a request before it is sent; `watch` then bounds its
/// reply. The guard reads the answer as it arrives (so Qt buffers little of
/// it) and counts every byte; the reply's owner takes the bytes from the
/// guard (`take`), in its own `readyRead` handler or once the reply has
/// finished:
/// - an answer that announces (Content-Length) or delivers more than
///   `Limits::maxBytes` is aborted;
/// - a transfer that receives nothing for `StallTimeoutMs` (30 s) is aborted,
///   and with `Limits::deadlineMs` an answer not complete within that time;
/// - a request that carries credentials (`Limits::credentials`, and
///   `prepare` with true) follows a redirect only to its own scheme, host and
///   port; a redirect anywhere else is refused before anything is sent there:
///   the reply is aborted with a warning naming that host.
/// The guard then ends the reply with `abort`, so its owner sees an error and
/// `finished` as for any failed transfer; `failure` says why in the user's
/// words ("Refused a redirect to 127.0.0.2 ..."), `errorString` answers that
/// or else the reply's own text. Aborting a reply from outside (quitting,
/// cancelling) is not a failure of the guard.
///
/// Nothing of a failed transfer keeps running. Qt's HTTP thread reads an
/// answer's headers a byte at a time for as long as bytes keep coming, and
/// does not see the `abort` meanwhile: a server that sends header lines
/// without end would keep a core busy and the memory growing long after the
/// reply failed (it sends no progress, so the stall time-out is what ends
/// such an answer). So when a reply ends in an error (the guard's or an
/// abort from outside), or is destroyed unfinished, before its headers were
/// all in, the guard also shuts down this process's connections to the
/// answer's server (and to the proxy that reaches it, if any) that have
/// bytes waiting to be read, as the one Qt's thread is stuck on always has:
/// the bytes stop, and Qt's thread sees the connection end. (Qt tells no
/// reply's connection apart; another transfer from that server and port
/// whose bytes also wait unread at that moment ends with it.)
///
/// The guard is a child of the reply and goes with it. Everything runs on
/// the reply's thread.
///
/// Tests shorten the two time limits with `setTimeLimitsForTesting`.
class CORETOOLS_EXPORT ReplyGuard : public QObject
{
    Q_OBJECT

public:
    /// A transfer that receives nothing for this long fails.
    static constexpr int StallTimeoutMs = 30000;
    /// The most of an answer Qt holds before the guard has read it.
    static constexpr qint64 ReadBufferBytes = qint64(1) << 20;

    struct Limits
    {
        /// The most bytes the answer may hold; no bound when negative.
        qint64 maxBytes = -1;
        /// The whole answer must have arrived within this time; no deadline when 0.
        int deadlineMs = 0;
        /// The request carries credentials: redirects stay on its origin.
        bool credentials = false;
    };

    /// Readies a request: with credentials, redirects are left to the guard
    /// (which follows only those to the same origin); without, Qt follows
    /// redirects that are no less safe (https never to http, http and https
    /// only).
    static void prepare(QNetworkRequest& request, bool credentials);

    /// Bounds a reply of a prepared request; the guard is the reply's child.
    static ReplyGuard* watch(QNetworkReply* reply, const Limits& limits);

    ~ReplyGuard() override;

    /// The bytes of the answer that arrived since the last `take` (nothing
    /// once the guard has ended the reply).
    QByteArray take();
    /// The bytes of the answer received so far.
    qint64 received() const;

    /// Why the guard ended the reply; empty when it did not.
    QString failure() const;
    /// `failure`, or the reply's own error text.
    QString errorString() const;

    /// Time limits for tests: the stall time-out and every deadline become
    /// these (0 restores the real ones).
    static void setTimeLimitsForTesting(int stallTimeoutMs, int deadlineMs);
    static int stallTimeoutMs();

private:
    ReplyGuard(QNetworkReply* reply, const Limits& limits);

    void refuse(const QString& failure);
    void readAvailable();
    void onRedirected(const QUrl& target);
    void onMetaData();
    void onActivity();
    void onFinished();
    void endConnections() const;
    QString peer() const;

    QNetworkReply* m_reply = nullptr;
    Limits m_limits;
    QUrl m_origin;
    /// Where the answer comes from now (redirects followed), and the proxy
    /// that reaches it, if any.
    QUrl m_source;
    QString m_proxyHost;
    quint16 m_proxyPort = 0;
    qint64 m_received = 0;
    QByteArray m_pending;
    QString m_failure;
    bool m_headersIn = false;
    bool m_finished = false;
    QTimer* m_stall = nullptr;
    QTimer* m_deadline = nullptr;
};

} // namespace korv
