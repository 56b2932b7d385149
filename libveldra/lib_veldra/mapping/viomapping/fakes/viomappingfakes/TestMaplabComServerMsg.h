#pragma once

#include <viomappingfakes/viomappingfakes_export.h>

#include <QObject>
#include <QVersionNumber>

namespace korv {

/// The back end's SendVersions message for a protocol version and an engine
/// version: {"version": <protocol>, "cmd": "SendVersions", "args":
/// {"mapcom_version": <protocol>, "engine_version": <engine>,
/// "backend_runtime": "4.19.104-microsoft-standard"}}, as compact JSON.
class VIOMAPPINGFAKES_EXPORT TestMaplabComServerMsg : public QObject
{
    Q_OBJECT

public:
    TestMaplabComServerMsg(const QVersionNumber& protocolVersion, const QVersionNumber& engineVersion,
                           QObject* parent = nullptr);
    ~TestMaplabComServerMsg() override;

    QString sendServerVersion() const;

private:
    QVersionNumber m_protocolVersion;
    QVersionNumber m_engineVersion;
};

} // namespace korv
