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
    QString peer() const;

    QNetworkReply* m_reply = nullptr;
    Limits m_limits;
    QUrl m_origin;
    qint64 m_received = 0;
    QByteArray m_pending;
    QString m_failure;
    QTimer* m_stall = nullptr;
    QTimer* m_deadline = nullptr;
};

} // namespace korv
