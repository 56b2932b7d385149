/*
 * Runs the scripted drone as a child process and learns its UDP port from the first line it
 * prints. start launches it, waits for that line and parses it; a bad or missing line stops the
 * child and leaves the reason in m_error. The port is meaningful only once start has returned
 * true.
 */
#include "DroneProcess.h"

#include <QDeadlineTimer>

namespace dronetest {

DroneProcess::DroneProcess(const QString& scenarioPath, const QStringList& extraArguments)
    : m_arguments(QStringList({"--scenario", scenarioPath}) + extraArguments)
{
}

DroneProcess::~DroneProcess()
{
    stop();
}

QString DroneProcess::program()
{
    return QStringLiteral(SCRIPTEDDRONE_PROGRAM);
}

bool DroneProcess::start(int timeoutMs)
{
    m_process.setProgram(program());
    m_process.setArguments(m_arguments);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // Starts after the launch wait, so start can take up to about twice timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    // Output may arrive in pieces, so one ready signal is not enough; the loop waits for a whole
    // line.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired()
            || !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            // The wait can fail because the child ended, yet its last output may already be
            // buffered.
            if (m_process.canReadLine())
                break;
            m_error = QString("the scripted drone printed no port: %1").arg(standardError());
            stop();
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    // "port 40123" gives 40123. Without the prefix ok stays false, and the line is rejected below.
    if (line.startsWith("port "))
        m_port = quint16(line.mid(5).toUInt(&ok));
    if (!ok || m_port == 0) {
        m_error = QString("unexpected first line: %1").arg(QString::fromUtf8(line));
        stop();
        return false;
    }
    return true;
}

void DroneProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString DroneProcess::standardError()
{
    // Reading empties the buffer, so each call returns only what came since the last one.
    return QString::fromUtf8(m_process.readAllStandardError());
}

} // namespace dronetest
