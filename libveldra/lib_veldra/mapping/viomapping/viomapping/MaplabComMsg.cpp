/*
 * Writes the client's requests as JSON text and turns a server's text into a Qt signal. The
 * writers share one envelope function, so version and command name are added in one place. Reading
 * goes in stages: JSON syntax, the envelope's text fields, the protocol version, the command name,
 * and last the arguments in readArgs. The first stage that fails ends the reading, and a command's
 * signal goes out only after its arguments have passed. No state is kept between messages.
 */
#include "viomapping/MaplabComMsg.h"

#include "viomapping/Logging_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaEnum>

#include <cmath>

namespace korv {

const QVersionNumber MaplabComMsg::s_version(1, 0, 0);

namespace {

const QString s_versionKey = QStringLiteral("version");
const QString s_cmdKey = QStringLiteral("cmd");
const QString s_argsKey = QStringLiteral("args");

// QJsonObject keeps its keys sorted, so the text has args, cmd, version in that order however the
// list below is written.
QString envelope(const QString& cmd, const QJsonObject& args)
{
    const QJsonObject message{
        {s_versionKey, MaplabComMsg::s_version.toString()},
        {s_cmdKey, cmd},
        {s_argsKey, args},
    };
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// Whole seconds toward zero; 0 for a time of 0 or less.
qint64 wholeSeconds(const Time& t)
{
    const double seconds = t.value(sec);
    // The cast drops the fraction, so 12.9 s gives 12. NaN fails the comparison and also gives 0,
    // so it does not reach the cast.
    return seconds > 0 ? static_cast<qint64>(std::trunc(seconds)) : 0;
}

// A map object: "traj" and "pc" are required and not empty, "map" may be absent.
bool readMap(const QJsonObject& object, VioMapFiles& map)
{
    // toString gives an empty string for a missing key and for a value that is not a string, so
    // one emptiness test covers both.
    const QString traj = object.value(QStringLiteral("traj")).toString();
    const QString pc = object.value(QStringLiteral("pc")).toString();
    if (traj.isEmpty() || pc.isEmpty())
        return false;
    // The constructor takes pc before traj, the reverse of the reading order above; both are
    // QString, so a swap would compile unnoticed. A rejected object leaves the caller's map as it
    // was.
    map = VioMapFiles(pc, traj, object.value(QStringLiteral("map")).toString());
    return true;
}

// Looks the name up in the enum's meta-object, so the C++ enumerator names are the words of the
// protocol: renaming one changes what is sent and accepted. The comparison is exact, case
// included, and the enum needs Q_ENUM.
template <typename Enum>
Enum enumFromName(const QString& name)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    const QByteArray key = name.toUtf8();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (key == meta.key(i))
            return static_cast<Enum>(meta.value(i));
    }
    // No enumerator has the value -1. The enums have int as fixed underlying type, so the cast is
    // well defined and callers can test for it.
    return static_cast<Enum>(-1);
}

} // namespace

MaplabComMsg::MaplabComMsg(bool verbose, QObject* parent) : QObject(parent), m_verbose(verbose) {}

QString MaplabComMsg::getServerVersionsMsg()
{
    return envelope(cmdToString(GetVersions), QJsonObject());
}

QString MaplabComMsg::abortMappingMsg()
{
    return envelope(cmdToString(AbortMapping), QJsonObject());
}

QString MaplabComMsg::singleFlightMappingMsg(const QString& flightUuid, const QString& cameraFolder,
                                             const QString& camFile, const QString& imuFile,
                                             const QString& camImuCalibFile, const QString& vioFolder,
                                             DroneSpecType::Type robotType, const Time& start, const Time& stop,
                                             ushort maxTrackingFailure, ushort optimizationRound, bool doCalibration)
{
    const QJsonObject args{
        {QStringLiteral("flight_uuid"), flightUuid},
        {QStringLiteral("start_time"), wholeSeconds(start)},
        {QStringLiteral("stop_time"), wholeSeconds(stop)},
        {QStringLiteral("camera_folder"), cameraFolder},
        {QStringLiteral("cam_file"), camFile},
        {QStringLiteral("imu_file"), imuFile},
        {QStringLiteral("cam_imu_calib_file"), camImuCalibFile},
        {QStringLiteral("vio_folder"), vioFolder},
        {QStringLiteral("max_tracking_failure"), int(maxTrackingFailure)},
        {QStringLiteral("optimization_round"), int(optimizationRound)},
        {QStringLiteral("robot_type"), int(robotType)},
        {QStringLiteral("do_calibration"), doCalibration},
    };
    return envelope(cmdToString(SingleFlightMapping), args);
}

MaplabComMsg::ClientCmds MaplabComMsg::clientCmd(const QString& name)
{
    return enumFromName<ClientCmds>(name);
}

MaplabComMsg::ServerCmds MaplabComMsg::serverCmd(const QString& name)
{
    return enumFromName<ServerCmds>(name);
}

QString MaplabComMsg::cmdToString(const ClientCmds& cmd)
{
    return QString::fromLatin1(QMetaEnum::fromType<ClientCmds>().valueToKey(cmd));
}

QString MaplabComMsg::cmdToString(const ServerCmds& cmd)
{
    return QString::fromLatin1(QMetaEnum::fromType<ServerCmds>().valueToKey(cmd));
}

// Returns false so that a caller can report and leave in one statement; the signal does not depend
// on verbose logging.
bool MaplabComMsg::fail(const QString& message) const
{
    if (m_verbose)
        qCDebug(vioMappingDockerLog).noquote() << message;
    emit parsingError(message);
    return false;
}

bool MaplabComMsg::parseIncomingMessage(const QString& text) const
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull())
        return fail(QStringLiteral("MapComMsg received null message from server."));
    const QString unknown = QStringLiteral("MapComMsg received unknown message from server: ") + text;
    if (!document.isObject())
        return fail(unknown);
    const QJsonObject message = document.object();
    const QString versionText = message.value(s_versionKey).toString();
    const QString cmdText = message.value(s_cmdKey).toString();
    if (versionText.isEmpty() || cmdText.isEmpty())
        return fail(unknown);

    // fromString stops at the first part that is not a number: "1.0.0-beta" reads as 1.0.0 and is
    // accepted, while "beta" gives a null version and ends in versionError.
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    // Checked before the command name, so an unfamiliar command from another protocol version is
    // reported as a version mismatch and not as a parsing error.
    if (version != s_version) {
        if (m_verbose)
            qCDebug(vioMappingDockerLog) << "MapComMsg client/server communication protocol mismatch.";
        emit versionError(version, s_version);
        return false;
    }
    const ServerCmds cmd = serverCmd(cmdText);
    if (cmd == static_cast<ServerCmds>(-1))
        return fail(QStringLiteral("MapComMsg received unknown command type from server: ") + cmdText);
    // Missing args become an empty object: commands without arguments still pass, and those that
    // require some are refused by their own checks.
    return readArgs(cmd, message.value(s_argsKey).toObject());
}

bool MaplabComMsg::readArgs(ServerCmds cmd, const QJsonObject& args) const
{
    switch (cmd) {
    case SendVersions: {
        const QString mapcom = args.value(QStringLiteral("mapcom_version")).toString();
        const QString engine = args.value(QStringLiteral("engine_version")).toString();
        const QString runtime = args.value(QStringLiteral("backend_runtime")).toString();
        if (mapcom.isEmpty() || engine.isEmpty() || runtime.isEmpty())
            return fail(QStringLiteral("Missing arguments for SendVersions message."));
        emit versionReceived(QVersionNumber::fromString(mapcom), QVersionNumber::fromString(engine), runtime);
        return true;
    }
    case StartedTracking:
        emit startedTracking();
        return true;
    case StartedOpti:
        emit startedOpti();
        return true;
    case TrackingFailure: {
        // The default of -1 makes a missing or ill-typed value fail the same test as a negative
        // one, while failure 0 at time 0 is valid.
        const int number = args.value(QStringLiteral("failure_no")).toInt(-1);
        const double time = args.value(QStringLiteral("time")).toDouble(-1);
        if (number < 0 || time < 0)
            return fail(QStringLiteral("Wrong arguments for TrackingFailure message."));
        emit trackingFailure(static_cast<ushort>(number), Time(time, sec, true));
        return true;
    }
    case TrackingComplete: {
        // Here a missing count reads as 0 and passes; only a negative one is refused.
        const int count = args.value(QStringLiteral("tracking_map_no")).toInt(0);
        if (count < 0)
            return fail(QStringLiteral("Wrong failure argument for TrackingComplete message."));
        const QJsonArray list = args.value(QStringLiteral("tracking_sub_maps")).toArray();
        QList<VioMapFiles> maps;
        maps.reserve(list.size());
        for (const QJsonValue& element : list) {
            VioMapFiles map;
            // One bad element rejects the whole message before the signal, so receivers never get
            // a partial list.
            if (!readMap(element.toObject(), map))
                return fail(QStringLiteral("Wrong map data list for TrackingComplete message."));
            maps.append(map);
        }
        emit trackingComplete(static_cast<ushort>(count), maps);
        return true;
    }
    case OptiUpdate: {
        VioMapFiles map;
        // The map's keys lie directly in args here, not in an object of their own as in the final
        // results.
        if (!readMap(args, map))
            return fail(QStringLiteral("Wrong map data for OptiUpdate message."));
        emit optiUpdate(map);
        return true;
    }
    case SingleFlightMappingResults: {
        const double quality = args.value(QStringLiteral("quality")).toDouble(-1);
        const QJsonObject finalMap = args.value(QStringLiteral("final_map")).toObject();
        if (quality < 0 || finalMap.isEmpty())
            return fail(QStringLiteral("Wrong arguments for SingleFlightMappingResults message."));
        VioMapFiles map;
        if (!readMap(finalMap, map))
            return fail(QStringLiteral("Wrong map data for SingleFlightMappingResults message."));
        emit singleFlightMappingResults(quality, map);
        return true;
    }
    case ProcessingError: {
        const int type = args.value(QStringLiteral("type")).toInt(-1);
        if (type < 0)
            return fail(QStringLiteral("Wrong error type for Error message."));
        emit processingError(type, args.value(QStringLiteral("message")).toString());
        return true;
    }
    }
    // Each enumerator has a case that returns, and parseIncomingMessage refuses unknown names, so
    // its messages get here only if a ServerCmds value is added without a case.
    return fail(QStringLiteral("MapComMsg received unkown server command: ") + cmdToString(cmd));
}

} // namespace korv
