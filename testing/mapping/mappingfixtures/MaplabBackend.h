#pragma once

#include <peers/PythonPeer.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace korv::testing {

/// The Python mapping back end of backend/maplab_backend.py (its header
/// comment documents the command line and the records), run for one test.
///
///     MaplabBackend backend(vioFolder.path(), QStringLiteral("normal"));
///     ASSERT_TRUE(backend.start()) << qPrintable(backend.errorString());
///     client.connectToDocker(QStringLiteral("localhost"), backend.port());
///     ...
///     backend.messages(); // what the server received, in order
class MaplabBackend
{
public:
    /// `extraArguments` are passed on as they are (for instance
    /// {"--protocol-version", "1.0"}); `port` 0 takes a free port.
    MaplabBackend(const QString& vioFolder, const QString& scenario = QStringLiteral("normal"),
                  const QStringList& extraArguments = {}, quint16 port = 0);

    bool start();
    void stop();
    quint16 port() const;
    QString errorString() const;

    /// Every record so far (see the script), waiting `settleMs` for more.
    QList<QJsonObject> records(int settleMs = 200);
    /// The "message" records: what the server received, in order.
    QList<QJsonObject> messages(int settleMs = 200);
    /// The close code of the first closed connection; -1 when none closed
    /// yet, 0 when it closed without a code.
    int closeCode(int settleMs = 200);

    static QString script();
    /// A free TCP port of 127.0.0.1 at the time of the call.
    static quint16 freePort();

private:
    PythonPeer m_peer;
};

} // namespace korv::testing
