/*
 * Runs a script as a child process and splits its standard output into lines: start takes the
 * first as the port, and readLines turns later ones into records. Both work on m_pending, which
 * holds the bytes not yet used, so output that arrives together with the port line is kept. No
 * signals are connected: output is collected only inside calls such as start, records and
 * waitForRecord, which block while they wait.
 */
#include "peers/PythonPeer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace korv::testing {

PythonPeer::PythonPeer(const QString& script, const QStringList& arguments)
    : m_script(script)
    , m_arguments(arguments)
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    const QString existing = m_environment.value(QStringLiteral("PYTHONPATH"));
    // The peers' folder goes first, so its modules win over others of the same name, and the
    // caller's own entries stay reachable behind it.
    m_environment.insert(QStringLiteral("PYTHONPATH"),
                         existing.isEmpty() ? peersDirectory() : peersDirectory() + QLatin1Char(':') + existing);
    // Python holds back output written to a pipe; without this the port line could stay in its
    // buffer until start gives up.
    m_environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
}

PythonPeer::~PythonPeer()
{
    stop();
}

// Replaces an earlier value, so setting PYTHONPATH here drops the peers' folder from it.
void PythonPeer::setEnvironment(const QString& name, const QString& value)
{
    m_environment.insert(name, value);
}

QString PythonPeer::peersDirectory()
{
    return QStringLiteral(VELDRA_PEERS_DIR);
}

bool PythonPeer::start(int timeoutMs)
{
    m_process.setProcessEnvironment(m_environment);
    m_process.start(QStringLiteral(VELDRA_PEERS_PYTHON), QStringList{m_script} + m_arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("Could not start %1: %2").arg(m_script, m_process.errorString());
        return false;
    }
    // A fresh time limit, apart from the one for starting the process: the whole call can take up
    // to about twice timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    while (!m_pending.contains('\n')) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
            m_stderr += m_process.readAllStandardError();
            m_error = QStringLiteral("%1 announced no port: %2")
                          .arg(m_script, QString::fromUtf8(m_stderr).trimmed());
            stop();
            return false;
        }
        // Waits in slices of 1 to 100 ms, so that the loop soon notices a script that ended or a
        // limit that passed.
        m_process.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
        m_pending += m_process.readAllStandardOutput();
    }
    const int end = m_pending.indexOf('\n');
    bool ok = false;
    const uint port = m_pending.left(end).trimmed().toUInt(&ok);
    m_pending.remove(0, end + 1);
    // The range is checked before the cast to quint16, which would turn 70000 into 4464.
    if (!ok || port == 0 || port > 65535) {
        m_error = QStringLiteral("%1 printed no port on its first line").arg(m_script);
        stop();
        return false;
    }
    m_port = quint16(port);
    return true;
}

// Does nothing when no process runs, so start's failure paths and the destructor can both call it.
// The script is killed outright and gets no chance to clean up.
void PythonPeer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool PythonPeer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

quint16 PythonPeer::port() const
{
    return m_port;
}

QUrl PythonPeer::url(const QString& path) const
{
    // The path must begin with "/", or it would run into the port. It is filled in last, so that a
    // "%20" in it is not taken for a place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void PythonPeer::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    int end = 0;
    // A line without its line feed yet stays in m_pending until a later call completes it.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            m_records.append(document.object());
    }
}

QList<QJsonObject> PythonPeer::records(int settleMs)
{
    if (m_process.state() == QProcess::Running) {
        // The wait starts anew after each arrival: with 200 ms, lines coming every 150 ms keep
        // this loop going until a pause or the script's end.
        while (m_process.waitForReadyRead(settleMs))
            readLines();
    }
    readLines();
    return m_records;
}

bool PythonPeer::waitForRecord(const std::function<bool(const QJsonObject&)>& matches, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Every round tests all records again, so matches must bear being called repeatedly on the
        // same one. The test comes before the time check, so even a limit of 0 looks once.
        const QList<QJsonObject> seen = records(0);
        if (std::any_of(seen.cbegin(), seen.cend(), matches))
            return true;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || m_process.state() != QProcess::Running)
            return false;
        m_process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        readLines();
    }
}

void PythonPeer::clearRecords()
{
    // Takes in lines that have already arrived, which would otherwise turn up later as new
    // records.
    records(0);
    m_records.clear();
}

QString PythonPeer::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

QString PythonPeer::errorString() const
{
    return m_error;
}

} // namespace korv::testing
