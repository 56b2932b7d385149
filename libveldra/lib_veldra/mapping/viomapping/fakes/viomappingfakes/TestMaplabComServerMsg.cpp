/*
 * Builds the version message that a mapping back end sends to its client, from two versions fixed
 * at construction, so repeated calls give the same text.
 */
#include "viomappingfakes/TestMaplabComServerMsg.h"

#include <viomapping/MaplabComMsg.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace korv {

TestMaplabComServerMsg::TestMaplabComServerMsg(const QVersionNumber& protocolVersion,
                                               const QVersionNumber& engineVersion, QObject* parent)
    : QObject(parent)
    , m_protocolVersion(protocolVersion)
    , m_engineVersion(engineVersion)
{
}

TestMaplabComServerMsg::~TestMaplabComServerMsg() = default;

QString TestMaplabComServerMsg::sendServerVersion() const
{
    const QJsonObject args{{QStringLiteral("mapcom_version"), m_protocolVersion.toString()},
                           {QStringLiteral("engine_version"), m_engineVersion.toString()},
                           {QStringLiteral("backend_runtime"), QStringLiteral("4.19.104-microsoft-standard")}};
    // The protocol version fills both "version" and "mapcom_version", so the two cannot differ.
    // QJsonObject keeps its keys sorted, so the text starts with "args", then "cmd", then
    // "version", whatever the order written here.
    const QJsonObject message{{QStringLiteral("version"), m_protocolVersion.toString()},
                              {QStringLiteral("cmd"), MaplabComMsg::cmdToString(MaplabComMsg::SendVersions)},
                              {QStringLiteral("args"), args}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace korv
