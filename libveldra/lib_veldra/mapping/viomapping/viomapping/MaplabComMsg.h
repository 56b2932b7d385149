#pragma once

#include <viomapping/VioMapFiles.h>
#include <viomapping/viomapping_export.h>

#include <dronespec/DroneSpecType.h>
#include <units/Time.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVersionNumber>

namespace korv {

/// The messages of the mapping back end's protocol: one JSON object per
/// WebSocket text message, {"version": "1.0.0", "cmd": <command>, "args": {…}}.
///
/// The writers give the client's messages in compact JSON with the keys of
/// every object in ascending order. `parseIncomingMessage` reads one server
/// message strictly and ends in exactly one signal: the command's on success,
/// otherwise `parsingError` or `versionError` (a message of another protocol
/// version, compared segment by segment, so 1.0 is not 1.0.0, is not read
/// further). Numbers of another JSON type, and whole numbers given with a
/// fraction or outside 32 bits, count as absent.
class VIOMAPPING_EXPORT MaplabComMsg : public QObject
{
    Q_OBJECT
public:
    enum ClientCmds : int {
        GetVersions = 0,
        SingleFlightMapping = 1,
        AbortMapping = 2,
    };
    Q_ENUM(ClientCmds)

    enum ServerCmds : int {
        SendVersions = 0,
        StartedTracking = 1,
        TrackingFailure = 2,
        TrackingComplete = 3,
        StartedOpti = 4,
        OptiUpdate = 5,
        SingleFlightMappingResults = 6,
        ProcessingError = 7,
    };
    Q_ENUM(ServerCmds)

    /// The protocol version, 1.0.0.
    static const QVersionNumber s_version;

    explicit MaplabComMsg(bool verbose, QObject* parent = nullptr);

    static QString getServerVersionsMsg();
    QString abortMappingMsg();
    /// Start and stop travel in whole seconds, cut toward zero, 0 for a time
    /// of 0 or less.
    QString singleFlightMappingMsg(const QString& flightUuid, const QString& cameraFolder, const QString& camFile,
                                   const QString& imuFile, const QString& camImuCalibFile, const QString& vioFolder,
                                   DroneSpecType::Type robotType, const Time& start, const Time& stop,
                                   ushort maxTrackingFailure, ushort optimizationRound, bool doCalibration);

    /// The command of that exact name; -1 for any other text.
    static ClientCmds clientCmd(const QString& name);
    static ServerCmds serverCmd(const QString& name);
    static QString cmdToString(const ClientCmds& cmd);
    static QString cmdToString(const ServerCmds& cmd);

    /// Reads one server message; true when it was accepted.
    bool parseIncomingMessage(const QString& text) const;

signals:
    void parsingError(const QString& message) const;
    void versionError(const QVersionNumber& messageVersion, const QVersionNumber& clientVersion) const;
    void processingError(int errorType, const QString& errorMsg) const;
    void versionReceived(const QVersionNumber& protocolVersion, const QVersionNumber& maplabVersion,
                         const QString& backendRuntime) const;
    void startedTracking() const;
    void trackingFailure(ushort failureNo, const korv::Time& failTime) const;
    void trackingComplete(ushort mapNo, const QList<korv::VioMapFiles>& mapFiles) const;
    void startedOpti() const;
    void optiUpdate(const korv::VioMapFiles& map) const;
    void singleFlightMappingResults(double quality, const korv::VioMapFiles& map) const;

private:
    bool readArgs(ServerCmds cmd, const QJsonObject& args) const;
    bool fail(const QString& message) const;

    bool m_verbose;
};

} // namespace korv
