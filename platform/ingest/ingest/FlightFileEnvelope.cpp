#include <ingest/FlightFileEnvelope.h>

#include <ingest/JsonFields.h>

#include <coretools/ConfinedFolder.h>
#include <coretools/WholeFileWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <utility>

namespace korv {

namespace {

const QString FormatName = QStringLiteral("ekvo");

QString dateText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime readDate(JsonFields& fields, const QString& key)
{
    const QString text = fields.text(key);
    if (text.isEmpty())
        return {};
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        fields.fail(QStringLiteral("%1: expected a date").arg(fields.where(key)));
    return date.toUTC();
}

QString relative(const QDir& folder, const QString& path)
{
    return path.isEmpty() ? QString() : folder.relativeFilePath(path);
}

QJsonArray relative(const QDir& folder, const QStringList& paths)
{
    QJsonArray array;
    for (const QString& path : paths)
        array.append(relative(folder, path));
    return array;
}

QString absolute(const QDir& folder, const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(folder.absoluteFilePath(path));
}

QStringList absolute(const QDir& folder, const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result << absolute(folder, path);
    return result;
}

QJsonObject componentToJson(const Component& component)
{
    return {{QStringLiteral("serial"), component.serialNumber()},
            {QStringLiteral("firmware"), component.firmwareVersion()},
            {QStringLiteral("hardware"), component.hardwareRevision()},
            {QStringLiteral("model"), component.model()}};
}

void componentFromJson(JsonFields& parent, const QString& key, Component* component)
{
    JsonFields fields(parent.object(key), parent.where(key));
    component->setSerialNumber(fields.text(QStringLiteral("serial")));
    component->setFirmwareVersion(fields.text(QStringLiteral("firmware")));
    component->setHardwareRevision(fields.text(QStringLiteral("hardware")));
    component->setModel(fields.text(QStringLiteral("model")));
    if (!fields.ok())
        parent.fail(fields.error());
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

/// The descriptor members that version 2 named otherwise: (version 3, version 2).
const std::pair<const char*, const char*> OlderDescriptorNames[] = {
    {"uuid", "id"},
    {"robot", "drone"},
    {"date", "start"},
    {"duration_s", "duration"},
    {"video_offset_s", "video_offset"},
    {"inspection_name", "inspection"},
    {"flight_name", "name"},
    {"flight_number", "number"},
    {"flight_count", "count"},
    {"has_map", "map"},
    {"has_thermal", "thermal"},
    {"has_radiation", "radiation"},
    {"has_lidar", "lidar"},
    {"is_mapping", "mapping"},
    {"files_size", "size"},
    {"log", "log_file"},
    {"videos", "video_files"},
    {"thermal_video", "thermal_video_file"},
    {"thermal_metadata", "thermal_metadata_file"},
    {"thumbnail", "thumbnail_file"},
    {"debug", "debug_files"},
    {"obc_bag", "bag_file"},
    {"lidar_metadata", "lidar_metadata_files"},
};

/// Renames the members of a descriptor object between the versions.
QJsonObject renameDescriptor(const QJsonObject& object, bool toOlder)
{
    QJsonObject renamed = object;
    for (const auto& [current, older] : OlderDescriptorNames) {
        const QString from = QString::fromLatin1(toOlder ? current : older);
        const QString to = QString::fromLatin1(toOlder ? older : current);
        if (renamed.contains(from)) {
            renamed.insert(to, renamed.take(from));
        }
    }
    return renamed;
}

const QString OlderDescriptorKey = QStringLiteral("flight_descriptor");
const QString OlderFlightKey = QStringLiteral("flight_data");

} // namespace

QJsonObject FlightFileEnvelope::descriptorToJson(const FlightDescriptorData& data, const QDir& folder)
{
    const Identification& robot = data.robot();
    QJsonObject object{
        {QStringLiteral("uuid"), data.uuid()},
        {QStringLiteral("robot"),
         QJsonObject{{QStringLiteral("type"), int(robot.robotType())},
                     {QStringLiteral("robot"), componentToJson(robot.robot())},
                     {QStringLiteral("avionics"), componentToJson(robot.avionics())},
                     {QStringLiteral("obc"), componentToJson(robot.obc())},
                     {QStringLiteral("camera"), componentToJson(robot.camera())},
                     {QStringLiteral("total_flight_count"), double(data.robotStatistics().totalFlightCount())}}},
        {QStringLiteral("date"), dateText(data.dateTime())},
        {QStringLiteral("phase"), data.phase()},
        {QStringLiteral("inspection_name"), data.inspectionName()},
        {QStringLiteral("flight_name"), data.flightName()},
        {QStringLiteral("flight_number"), data.flightNumber()},
        {QStringLiteral("mission_date"), dateText(data.missionDate())},
        {QStringLiteral("flight_count"), data.flightCount()},
        {QStringLiteral("has_map"), data.hasMap()},
        {QStringLiteral("has_thermal"), data.hasThermal()},
        {QStringLiteral("has_radiation"), data.hasRadiation()},
        {QStringLiteral("has_lidar"), data.hasLidar()},
        {QStringLiteral("is_mapping"), data.isMapping()},
        {QStringLiteral("last_opened"), dateText(data.lastOpenedDateTimeUtc())},
        {QStringLiteral("files_size"), double(data.flightFilesSize())},
        {QStringLiteral("log"), relative(folder, data.flightLogFilePath())},
        {QStringLiteral("videos"), relative(folder, data.videoFilesPaths())},
        {QStringLiteral("thermal_video"), relative(folder, data.thermalVideoFilePath())},
        {QStringLiteral("thermal_metadata"), relative(folder, data.thermalVideoMetaDataFilePath())},
        {QStringLiteral("thumbnail"), relative(folder, data.thumbnailFilePath())},
        {QStringLiteral("debug"), relative(folder, data.debugFilesPaths())},
        {QStringLiteral("obc_bag"), relative(folder, data.obcBagFilePath())},
        {QStringLiteral("lidar_metadata"), relative(folder, data.lidarMetadataFilesPaths())},
    };
    if (data.duration().isValid())
        object.insert(QStringLiteral("duration_s"), data.duration().value(sec));
    if (data.robotStatistics().totalFlightDuration().isValid()) {
        QJsonObject robotObject = object.value(QStringLiteral("robot")).toObject();
        robotObject.insert(QStringLiteral("total_flight_s"), data.robotStatistics().totalFlightDuration().value(sec));
        object.insert(QStringLiteral("robot"), robotObject);
    }
    if (data.videoOffset().isValid())
        object.insert(QStringLiteral("video_offset_s"), data.videoOffset().value(sec));
    return object;
}

bool FlightFileEnvelope::descriptorFromJson(const QJsonObject& object, const QDir& folder,
                                            FlightDescriptorData& descriptor, QString* error)
{
    JsonFields fields(object, QStringLiteral("descriptor"));
    FlightDescriptorData data(fields.text(QStringLiteral("uuid")));
    {
        JsonFields robot(fields.object(QStringLiteral("robot")), fields.where(QStringLiteral("robot")));
        Identification* identification = data.editRobot();
        identification->setRobotType(DroneSpecType::Type(robot.integer(QStringLiteral("type"), 0, 0, 255)));
        componentFromJson(robot, QStringLiteral("robot"), identification->editRobot());
        componentFromJson(robot, QStringLiteral("avionics"), identification->editAvionics());
        componentFromJson(robot, QStringLiteral("obc"), identification->editObc());
        componentFromJson(robot, QStringLiteral("camera"), identification->editCamera());
        Statistics statistics;
        if (robot.has(QStringLiteral("total_flight_s")))
            statistics.setTotalFlightDuration(Time(robot.number(QStringLiteral("total_flight_s")), sec, true));
        statistics.setTotalFlightCount(quint64(robot.integer(QStringLiteral("total_flight_count"), 0, 0, qint64(1) << 53)));
        data.setRobotStatistics(statistics);
        if (!robot.ok())
            fields.fail(robot.error());
    }
    data.setDateTime(readDate(fields, QStringLiteral("date")));
    if (fields.has(QStringLiteral("duration_s")))
        data.setDuration(Time(fields.number(QStringLiteral("duration_s")), sec, true));
    if (fields.has(QStringLiteral("video_offset_s")))
        data.setVideoOffset(Time(fields.number(QStringLiteral("video_offset_s")), sec, true));
    data.setPhase(int(fields.integer(QStringLiteral("phase"), -1)));
    const QString inspection = fields.text(QStringLiteral("inspection_name"));
    const QString flightName = fields.text(QStringLiteral("flight_name"));
    const int flightNumber = int(fields.integer(QStringLiteral("flight_number"), -1));
    data.setMission(inspection, flightName, flightNumber, readDate(fields, QStringLiteral("mission_date")));
    data.setFlightCount(int(fields.integer(QStringLiteral("flight_count"), -1)));
    data.setHasMap(fields.boolean(QStringLiteral("has_map")));
    data.setHasThermal(fields.boolean(QStringLiteral("has_thermal")));
    data.setHasRadiation(fields.boolean(QStringLiteral("has_radiation")));
    data.setHasLidar(fields.boolean(QStringLiteral("has_lidar")));
    data.setIsMapping(fields.boolean(QStringLiteral("is_mapping")));
    data.setLastOpenedDateTimeUtc(readDate(fields, QStringLiteral("last_opened")));
    data.setFlightFilesSize(fields.integer(QStringLiteral("files_size"), 0, 0, qint64(1) << 53));
    data.setFlightLogFilePath(absolute(folder, fields.text(QStringLiteral("log"))));
    data.setVideoFilesPaths(absolute(folder, fields.texts(QStringLiteral("videos"))));
    data.setThermalVideoFilePath(absolute(folder, fields.text(QStringLiteral("thermal_video"))));
    data.setThermalVideoMetaDataFilePath(absolute(folder, fields.text(QStringLiteral("thermal_metadata"))));
    data.setThumbnailFilePath(absolute(folder, fields.text(QStringLiteral("thumbnail"))));
    data.setDebugFilesPaths(absolute(folder, fields.texts(QStringLiteral("debug"))));
    data.setObcBagFilePath(absolute(folder, fields.text(QStringLiteral("obc_bag"))));
    data.setLidarMetadataFilesPaths(absolute(folder, fields.texts(QStringLiteral("lidar_metadata"))));
    if (!fields.ok()) {
        setError(error, fields.error());
        return false;
    }
    data.setEkvoFilePath(descriptor.ekvoFilePath());
    descriptor = data;
    return true;
}

int FlightFileEnvelope::findVersion(const QString& path)
{
    QFile file(path);
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName)
        return 0;
    const QJsonValue version = root.value(QStringLiteral("version"));
    if (version == QJsonValue(CurrentVersion) || version == QJsonValue(OlderVersion))
        return version.toInt();
    return 0;
}

bool FlightFileEnvelope::read(const QString& path, Contents& contents, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        setError(error, tr("Flight file not found: %1").arg(path));
        return false;
    }
    if (file.size() > MaxFileSize) {
        setError(error, tr("Flight file too large: %1").arg(path));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, tr("Cannot read flight file %1: %2").arg(path, file.errorString()));
        return false;
    }
    return readBytes(file.readAll(), path, contents, error);
}

namespace {

bool parseEnvelope(const QByteArray& bytes, const QString& path, FlightFileEnvelope::Contents& contents,
                   QString* error, bool older)
{
    using Envelope = FlightFileEnvelope;
    if (bytes.size() > Envelope::MaxFileSize) {
        setError(error, Envelope::tr("Flight file too large: %1").arg(path));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, Envelope::tr("Flight file %1 is not valid JSON at offset %2: %3")
                            .arg(path)
                            .arg(parseError.offset)
                            .arg(parseError.errorString()));
        return false;
    }
    if (!document.isObject()) {
        setError(error, Envelope::tr("Flight file %1 does not hold an object").arg(path));
        return false;
    }
    JsonFields fields(document.object(), QString());
    if (fields.text(QStringLiteral("format")) != FormatName) {
        setError(error, Envelope::tr("%1 is not a flight file").arg(path));
        return false;
    }
    const int version = int(fields.integer(QStringLiteral("version"), 0));
    if (!fields.ok()) {
        setError(error, Envelope::tr("Flight file %1: %2").arg(path, fields.error()));
        return false;
    }
    const int expected = older ? Envelope::OlderVersion : Envelope::CurrentVersion;
    if (version == Envelope::OlderVersion && !older) {
        setError(error, Envelope::tr("Flight file %1 is of the older version 2 and must be converted first").arg(path));
        return false;
    }
    if (version != expected) {
        setError(error, Envelope::tr("Flight file %1 has the unknown version %2").arg(path).arg(version));
        return false;
    }
    QJsonObject descriptor = fields.object(older ? OlderDescriptorKey : QStringLiteral("descriptor"));
    const QJsonObject flight = fields.object(older ? OlderFlightKey : QStringLiteral("flight"));
    if (!fields.ok()) {
        setError(error, Envelope::tr("Flight file %1: %2").arg(path, fields.error()));
        return false;
    }
    if (older)
        descriptor = renameDescriptor(descriptor, false);
    FlightFileEnvelope::Contents read;
    read.version = version;
    read.descriptor.setEkvoFilePath(path);
    QString descriptorError;
    if (!Envelope::descriptorFromJson(descriptor, QFileInfo(path).absoluteDir(), read.descriptor,
                                      &descriptorError)) {
        setError(error, Envelope::tr("Flight file %1: %2").arg(path, descriptorError));
        return false;
    }
    read.flight = flight;
    contents = read;
    return true;
}

} // namespace

bool FlightFileEnvelope::readBytes(const QByteArray& bytes, const QString& path, Contents& contents, QString* error)
{
    return parseEnvelope(bytes, path, contents, error, false);
}

bool FlightFileEnvelope::readOlderBytes(const QByteArray& bytes, const QString& path, Contents& contents,
                                        QString* error)
{
    return parseEnvelope(bytes, path, contents, error, true);
}

QByteArray FlightFileEnvelope::toBytes(const QString& path, const FlightDescriptorData& descriptor,
                                       const QJsonObject& flight, int version)
{
    const QJsonObject descriptorObject = descriptorToJson(descriptor, QFileInfo(path).absoluteDir());
    const bool older = version == OlderVersion;
    const QJsonObject root{
        {older ? OlderDescriptorKey : QStringLiteral("descriptor"),
         older ? renameDescriptor(descriptorObject, true) : descriptorObject},
        {older ? OlderFlightKey : QStringLiteral("flight"), flight},
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), version},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written where its links lead, which must be inside its own folder.
    const QString target = ConfinedFolder(QFileInfo(path).absolutePath()).resolve(path);
    if (target.isEmpty()) {
        setError(error, FlightFileEnvelope::tr("Flight file %1 not written: it leads out of its folder").arg(path));
        return false;
    }
    QString reason;
    if (!WholeFileWriter::writeFile(target, bytes, &reason)) {
        setError(error, FlightFileEnvelope::tr("Cannot write flight file %1: %2").arg(path, reason));
        return false;
    }
    return true;
}

} // namespace

bool FlightFileEnvelope::write(const QString& path, const FlightDescriptorData& descriptor, const QJsonObject& flight,
                               QString* error)
{
    return writeWhole(path, toBytes(path, descriptor, flight), error);
}

bool FlightFileEnvelope::writeFixture(const QString& path, const FlightDescriptorData& descriptor, int version,
                                      const QJsonObject& flight)
{
    return writeWhole(path, toBytes(path, descriptor, flight, version), nullptr);
}

} // namespace korv
