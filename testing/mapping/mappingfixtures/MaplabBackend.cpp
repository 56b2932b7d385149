/*
 * Runs the back-end script through a PythonPeer and picks what a test asks for out of its records.
 * Both messages and closeCode filter the list that records returns, so each call reads the records
 * anew with its own settling time.
 */
#include "mappingfixtures/MaplabBackend.h"

#include <QTcpServer>

namespace korv::testing {

MaplabBackend::MaplabBackend(const QString& vioFolder, const QString& scenario, const QStringList& extraArguments,
                             quint16 port)
    : m_peer(script(), QStringList{QStringLiteral("--vio-folder"), vioFolder, QStringLiteral("--scenario"), scenario,
                                   QStringLiteral("--port"), QString::number(port)}
                           + extraArguments)
{
}

QString MaplabBackend::script()
{
    return QStringLiteral(MAPPING_BACKEND_SCRIPT);
}

bool MaplabBackend::start()
{
    return m_peer.start();
}

void MaplabBackend::stop()
{
    m_peer.stop();
}

quint16 MaplabBackend::port() const
{
    return m_peer.port();
}

QString MaplabBackend::errorString() const
{
    return m_peer.errorString() + QLatin1Char(' ') + const_cast<PythonPeer&>(m_peer).standardError();
}

QList<QJsonObject> MaplabBackend::records(int settleMs)
{
    return m_peer.records(settleMs);
}

QList<QJsonObject> MaplabBackend::messages(int settleMs)
{
    QList<QJsonObject> found;
    for (const QJsonObject& record : records(settleMs)) {
        if (record.value(QStringLiteral("event")).toString() == QStringLiteral("message"))
            found.append(record);
    }
    return found;
}

int MaplabBackend::closeCode(int settleMs)
{
    // The first closed record wins, so later connections do not change the answer.
    for (const QJsonObject& record : records(settleMs)) {
        if (record.value(QStringLiteral("event")).toString() == QStringLiteral("closed"))
            return record.value(QStringLiteral("code")).toInt(0);
    }
    return -1;
}

quint16 MaplabBackend::freePort()
{
    // Port 0 lets the system choose. The server closes on return, so the number is free but not
    // reserved, and another process may take it before the caller does.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace korv::testing
