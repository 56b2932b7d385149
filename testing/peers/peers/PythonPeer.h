#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace korv::testing {

/// A Python peer (an HTTP stub, a queue stub, ...) run as a child process for
/// the length of a test.
///
/// The script is started with the system's Python and this folder on its
/// PYTHONPATH, so it can `import veldrapeer` (see veldrapeer.py):
/// - it listens on 127.0.0.1 with port 0 and prints the port it got as the
///   first line of its standard output (`veldrapeer.announce(port)`);
/// - it may then print one JSON object per line, for instance one per request
///   it received (`veldrapeer.record(obj)`); `records` answers them in order.
///
/// `start` waits for the port line (false with `errorString` when the script
/// ends or prints no port in time). The peer is stopped (killed and waited
/// for) by `stop` or by the destructor; a test never leaves it running.
///
///     korv::testing::PythonPeer peer(QStringLiteral(MY_TEST_DIR "/stub.py"), {"--mode", "x"});
///     ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
///     QUrl base = peer.url("/files/");
///     ...
///     QList<QJsonObject> seen = peer.records();
class PythonPeer
{
public:
    explicit PythonPeer(const QString& script, const QStringList& arguments = {});
    ~PythonPeer();

    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    /// Extra environment for the script; call before `start`.
    void setEnvironment(const QString& name, const QString& value);

    bool start(int timeoutMs = 15000);
    void stop();
    bool isRunning() const;

    /// The port announced by the script (0 before `start` succeeded).
    quint16 port() const;
    /// "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    /// Every JSON line printed after the port so far, waiting up to
    /// `settleMs` for lines still on their way. Lines that are not JSON
    /// objects are skipped.
    QList<QJsonObject> records(int settleMs = 200);
    /// Waits up to `timeoutMs` for a record that `matches` answers true for
    /// (among those read so far too); whether one came.
    bool waitForRecord(const std::function<bool(const QJsonObject&)>& matches, int timeoutMs = 10000);
    /// Forgets the records read so far.
    void clearRecords();

    /// What the script wrote on its error output so far.
    QString standardError();
    QString errorString() const;

    /// The folder of this helper (where veldrapeer.py lives).
    static QString peersDirectory();

private:
    void readLines();

    QString m_script;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_records;
    QByteArray m_stderr;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace korv::testing
