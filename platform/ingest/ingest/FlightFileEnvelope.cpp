/*
 * Turns a flight's description and flight part into the JSON text of a flight file and back.
 * Reading goes through one function, which scans the text to locate and measure its root members,
 * checks format, version and memory, and only then parses the members asked for. It takes its text
 * from a source object, either bytes in memory or an open file read in pieces, and the scan must
 * come before any span is fetched. Writing builds the whole text first and then replaces the file
 * in one step. Version 2 differs here only in member names, which are translated at the edges.
 */
#include <ingest/FlightFileEnvelope.h>

#include <ingest/IngestLogging_p.h>
#include <ingest/JsonFields.h>
#include <ingest/JsonScanner_p.h>

#include <coretools/ConfinedFolder.h>
#include <coretools/RegularFile.h>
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

// Both the reader's check and the writer use this value, so changing it makes existing flight
// files unreadable.
const QString FormatName = QStringLiteral("ekvo");

// An unset date becomes an empty text, which readDate turns back into an unset date. A time of
// 14:30 at UTC+2 is written as 12:30:00.000Z.
QString dateText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime readDate(JsonFields& fields, const QString& key)
{
    const QString text = fields.text(key);
    if (text.isEmpty())
        return {};
    // A text that does not parse marks the whole reader as failed instead of passing for an unset
    // date. Reading carries on, and the caller finds the fault when it checks the reader at the
    // end.
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        fields.fail(QStringLiteral("%1: expected a date").arg(fields.where(key)));
    return date.toUTC();
}

// An unset path must stay empty, because confinedPath reads an empty text as "no file". With the
// folder /data/f1, /data/f1/log.bin is written as log.bin.
QString relative(const QDir& folder, const QString& path)
{
    return path.isEmpty() ? QString() : folder.relativeFilePath(path);
}

// Keeps the order of the list. An empty entry is written as an empty text and is left out when the
// list is read back.
QJsonArray relative(const QDir& folder, const QStringList& paths)
{
    QJsonArray array;
    for (const QString& path : paths)
        array.append(relative(folder, path));
    return array;
}

/// The path that `text` names (relative to the flight's folder, or absolute),
/// made absolute and cleaned, when it resolves inside the folder, links
/// included; empty when `text` is, or when it leads out: then it is dropped
/// with a warning naming its member (`where`).
QString confinedPath(const ConfinedFolder& folder, const QString& text, const QString& where)
{
    if (text.isEmpty())
        return {};
    if (!folder.contains(text)) {
        qCWarning(lcIngest).noquote() << "Flight file path dropped, it leads out of the flight's folder:" << where
                                      << text;
        return {};
    }
    // An absolute text passes through absoluteFilePath as it is, while a relative one is joined to
    // the folder. In /data/f1, "media/./a.mp4" becomes /data/f1/media/a.mp4.
    return QDir::cleanPath(folder.dir().absoluteFilePath(text));
}

QString confinedPath(JsonFields& fields, const QString& key, const ConfinedFolder& folder)
{
    return confinedPath(folder, fields.text(key), fields.where(key));
}

// Dropped and empty entries are left out and the others close up, so a position in the result can
// differ from the position in the file.
QStringList confinedPaths(JsonFields& fields, const QString& key, const ConfinedFolder& folder)
{
    const QStringList texts = fields.texts(key);
    QStringList result;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The index in the warning is the one in the file. If the second of three videos leads
        // out, the warning names the entry [1] and the result holds two paths.
        const QString path =
            confinedPath(folder, texts.at(i), QStringLiteral("%1[%2]").arg(fields.where(key)).arg(i));
        if (!path.isEmpty())
            result << path;
    }
    return result;
}

QJsonObject componentToJson(const Component& component)
{
    return {{QStringLiteral("serial"), component.serialNumber()},
            {QStringLiteral("firmware"), component.firmwareVersion()},
            {QStringLiteral("hardware"), component.hardwareRevision()},
            {QStringLiteral("model"), component.model()}};
}

// Reads through a nested reader whose name is prefixed with the parent's, so that a message can
// name the full way to the faulty member.
void componentFromJson(JsonFields& parent, const QString& key, Component* component)
{
    JsonFields fields(parent.object(key), parent.where(key));
    component->setSerialNumber(fields.text(QStringLiteral("serial")));
    component->setFirmwareVersion(fields.text(QStringLiteral("firmware")));
    component->setHardwareRevision(fields.text(QStringLiteral("hardware")));
    component->setModel(fields.text(QStringLiteral("model")));
    // The nested reader ends with this function, so its fault has to be handed to the parent here.
    // Without this, a component with a wrong type would be accepted.
    if (!fields.ok())
        parent.fail(fields.error());
}

// Callers may pass no error text, so the reasons in this file that go out through a pointer are
// set here.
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
    // Works on a copy in either direction. No name in one column of the table also stands in the
    // other, so the order of the pairs does not matter. A new pair must keep it that way, or a
    // member could be renamed twice.
    QJsonObject renamed = object;
    for (const auto& [current, older] : OlderDescriptorNames) {
        const QString from = QString::fromLatin1(toOlder ? current : older);
        const QString to = QString::fromLatin1(toOlder ? older : current);
        // An absent member stays absent and so keeps its default when read. If an object has both
        // names, the value under the source name wins. Members outside the table, such as "phase",
        // pass through unchanged.
        if (renamed.contains(from)) {
            renamed.insert(to, renamed.take(from));
        }
    }
    return renamed;
}

const QString OlderDescriptorKey = QStringLiteral("flight_descriptor");
const QString OlderFlightKey = QStringLiteral("flight_data");

} // namespace

// Builds the version-3 layout. toBytes renames the members afterwards when version 2 is wanted, so
// a member whose version-2 name differs also needs a pair in OlderDescriptorNames.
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
    // An unknown duration is left out rather than written as a number, since descriptorFromJson
    // takes the presence of the member to mean that the value is known.
    if (data.duration().isValid())
        object.insert(QStringLiteral("duration_s"), data.duration().value(sec));
    if (data.robotStatistics().totalFlightDuration().isValid()) {
        // toObject returns a copy, so the extended object must be inserted again under "robot", or
        // the added member would be lost.
        QJsonObject robotObject = object.value(QStringLiteral("robot")).toObject();
        robotObject.insert(QStringLiteral("total_flight_s"), data.robotStatistics().totalFlightDuration().value(sec));
        object.insert(QStringLiteral("robot"), robotObject);
    }
    if (data.videoOffset().isValid())
        object.insert(QStringLiteral("video_offset_s"), data.videoOffset().value(sec));
    return object;
}

// Fills a local descriptor and assigns it only after every member has been read without a fault,
// so a failure leaves the caller's object as it was.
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
        // The presence check keeps an absent duration apart from one of 0 seconds. The same holds
        // for the flight's duration and the video offset below.
        if (robot.has(QStringLiteral("total_flight_s")))
            statistics.setTotalFlightDuration(Time(robot.number(QStringLiteral("total_flight_s")), sec, true));
        // Counts and sizes are written as doubles, which hold every whole number up to 2^53
        // (9007199254740992) exactly, so that is the upper bound given here and for "files_size".
        statistics.setTotalFlightCount(quint64(robot.integer(QStringLiteral("total_flight_count"), 0, 0, qint64(1) << 53)));
        data.setRobotStatistics(statistics);
        // The robot's reader collects its own faults and those of its four components. They reach
        // the final check only by being passed on here, before the block ends.
        if (!robot.ok())
            fields.fail(robot.error());
    }
    data.setDateTime(readDate(fields, QStringLiteral("date")));
    if (fields.has(QStringLiteral("duration_s")))
        data.setDuration(Time(fields.number(QStringLiteral("duration_s")), sec, true));
    if (fields.has(QStringLiteral("video_offset_s")))
        data.setVideoOffset(Time(fields.number(QStringLiteral("video_offset_s")), sec, true));
    // The default of -1 means "not set", as it does for the flight number and the flight count.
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
    // Every path member below goes through this one folder check. A new path member must be read
    // the same way, or a flight file could name files outside its folder.
    const ConfinedFolder confined(folder.absolutePath());
    data.setFlightLogFilePath(confinedPath(fields, QStringLiteral("log"), confined));
    data.setVideoFilesPaths(confinedPaths(fields, QStringLiteral("videos"), confined));
    data.setThermalVideoFilePath(confinedPath(fields, QStringLiteral("thermal_video"), confined));
    data.setThermalVideoMetaDataFilePath(confinedPath(fields, QStringLiteral("thermal_metadata"), confined));
    data.setThumbnailFilePath(confinedPath(fields, QStringLiteral("thumbnail"), confined));
    data.setDebugFilesPaths(confinedPaths(fields, QStringLiteral("debug"), confined));
    data.setObcBagFilePath(confinedPath(fields, QStringLiteral("obc_bag"), confined));
    data.setLidarMetadataFilesPaths(confinedPaths(fields, QStringLiteral("lidar_metadata"), confined));
    // One check covers all the reads above, so it must stay after the last of them and before the
    // assignment to the caller's object.
    if (!fields.ok()) {
        setError(error, fields.error());
        return false;
    }
    // The file's own path is not stored in the JSON, so it is carried over from the caller's
    // object, where parseEnvelope has set it beforehand.
    data.setEkvoFilePath(descriptor.ekvoFilePath());
    descriptor = data;
    return true;
}

namespace {

using Envelope = FlightFileEnvelope;
using detail::JsonScanner;

/// The pieces in which a file is scanned; a stop request is looked at
/// between them.
constexpr qint64 ScanChunk = qint64(1) << 20;
/// What is read beyond a file's known end, to find that it ended (or grew).
constexpr qint64 SmallReadBytes = 4096;
/// The largest "format" or "version" value that is looked at.
constexpr qint64 SmallValueBytes = 1024;

bool stopped(const std::atomic<bool>* cancel)
{
    // Relaxed order is enough because the flag only asks for a stop; no other data is handed over
    // through it.
    return cancel && cancel->load(std::memory_order_relaxed);
}

/// Where the text of a flight file comes from.
class Source
{
public:
    virtual ~Source() = default;
    /// Scans the whole text; false with `error` set when it cannot be read
    /// or was stopped (a text that is not JSON is the scanner's own fault).
    virtual bool scan(JsonScanner& scanner, QString& error) = 0;
    /// The bytes [begin, end) of the text.
    virtual QByteArray span(qint64 begin, qint64 end, QString& error) = 0;
    /// The bytes held in memory while the file is read.
    virtual qint64 heldBytes() const = 0;
};

/// A text already in memory.
class BytesSource : public Source
{
public:
    // Keeps a reference to the bytes, not a copy, so they must outlive the source.
    BytesSource(const QByteArray& bytes, const std::atomic<bool>* cancel) : m_bytes(bytes), m_cancel(cancel) {}

    bool scan(JsonScanner& scanner, QString& error) override
    {
        // A text of 2.5 MiB is fed as pieces of 1, 1 and 0.5 MiB. An empty text skips the loop and
        // is left to finish to judge.
        for (qint64 at = 0; at < m_bytes.size(); at += ScanChunk) {
            if (stopped(m_cancel)) {
                error = Envelope::tr("Reading was stopped");
                return false;
            }
            // A refused piece still returns true, since the source itself did not fail. The
            // scanner keeps the fault, and parseEnvelope asks for it next.
            if (!scanner.feed(m_bytes.constData() + at, qsizetype(qMin(ScanChunk, m_bytes.size() - at))))
                return true;
        }
        scanner.finish();
        return true;
    }

    QByteArray span(qint64 begin, qint64 end, QString&) override
    {
        // No copy: the text outlives every use of its spans.
        return QByteArray::fromRawData(m_bytes.constData() + begin, qsizetype(end - begin));
    }

    qint64 heldBytes() const override { return m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    const std::atomic<bool>* m_cancel;
};

/// A file read in pieces: only the values asked for are held.
class FileSource : public Source
{
public:
    FileSource(QFile& file, const QString& path, const std::atomic<bool>* cancel)
        : m_file(file), m_path(path), m_cancel(cancel)
    {
    }

    // Reads from the file's current position, so it expects a freshly opened file. It runs before
    // any span, which moves that position.
    bool scan(JsonScanner& scanner, QString& error) override
    {
        QByteArray chunk;
        for (;;) {
            if (stopped(m_cancel)) {
                error = Envelope::tr("Reading %1 was stopped").arg(m_path);
                return false;
            }
            // A piece no larger than what is left: most flight files are far
            // smaller than a piece, and reading asks for room for all of it.
            const qint64 left = std::max<qint64>(m_file.size() - m_file.pos(), 0);
            // For a file of 10000 bytes the first read asks for 14096 and gets 10000. The next
            // asks for 4096 and gets nothing, which ends the loop. The extra bytes also let the
            // scan notice a file that has grown.
            chunk = m_file.read(std::min(ScanChunk, left + SmallReadBytes));
            // A failed read also yields no bytes, so the error must be looked at before an empty
            // piece is taken as the end. Otherwise a read fault would pass for a truncated text.
            if (m_file.error() != QFileDevice::NoError) {
                error = Envelope::tr("Cannot read flight file %1: %2").arg(m_path, m_file.errorString());
                return false;
            }
            if (chunk.isEmpty())
                break;
            m_read += chunk.size();
            // The size was checked when the file was opened, but it may grow afterwards, so the
            // bytes actually read are counted as well.
            if (m_read > Envelope::MaxFileSize) {
                error = Envelope::tr("Flight file too large: %1").arg(m_path);
                return false;
            }
            if (!scanner.feed(chunk))
                return true;
        }
        scanner.finish();
        return true;
    }

    // Offsets come from the earlier scan. If the file is cut short in between, the read comes back
    // short and is reported as a change instead of giving a partial value.
    QByteArray span(qint64 begin, qint64 end, QString& error) override
    {
        if (!m_file.seek(begin)) {
            error = Envelope::tr("Cannot read flight file %1: %2").arg(m_path, m_file.errorString());
            return {};
        }
        QByteArray bytes = m_file.read(end - begin);
        if (bytes.size() != end - begin) {
            error = Envelope::tr("Cannot read flight file %1: it changed while it was read").arg(m_path);
            return {};
        }
        m_held += bytes.size();
        return bytes;
    }

    // Counts one scan piece plus every span handed out so far, and never goes down even when a
    // span has been released. The sum is thus on the high side for spans no longer in use.
    qint64 heldBytes() const override { return m_held + ScanChunk; }

private:
    QFile& m_file;
    QString m_path;
    const std::atomic<bool>* m_cancel;
    qint64 m_read = 0;
    qint64 m_held = 0;
};

/// The value of a small member ("format", "version"); undefined when it is
/// absent, null or too large to be what is looked for.
QJsonValue smallValue(Source& source, const JsonScanner::Member* member, QString& error)
{
    // The size is checked before the bytes are fetched, so a huge text under "format" is never
    // loaded just to be compared.
    if (!member || member->end - member->begin > SmallValueBytes)
        return QJsonValue(QJsonValue::Undefined);
    const QByteArray bytes = source.span(member->begin, member->end, error);
    // The brackets are there because QJsonDocument takes only an object or array at the root: the
    // value 3 is parsed as [3]. If the span failed, the text is [] and at(0) gives undefined, with
    // the reason left in error.
    const QJsonValue value = QJsonDocument::fromJson('[' + bytes + ']').array().at(0);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

/// Reads the object member `key` (absent or null: an empty object).
bool objectMember(Source& source, const JsonScanner& scanner, const QString& key, QJsonObject& object,
                  QString& error)
{
    // The error text must be empty on entry, because a failed span is recognised only by its being
    // set.
    const JsonScanner::Member* member = scanner.member(key);
    object = QJsonObject();
    if (!member)
        return true;
    const QByteArray bytes = source.span(member->begin, member->end, error);
    if (!error.isEmpty())
        return false;
    // The scan has already checked the syntax, and null is the only JSON value that begins with n,
    // so one byte settles it. In the same way only an object begins with a brace.
    if (bytes.startsWith('n'))
        return true;
    if (!bytes.startsWith('{')) {
        error = QStringLiteral("%1: expected an object").arg(key);
        return false;
    }
    QJsonParseError parseError;
    // The scan does not make this check needless, as Qt's parser has limits of its own, such as
    // how deep values may nest.
    object = QJsonDocument::fromJson(bytes, &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return false;
    }
    return true;
}

// Each stage relies on the one before: scan, format, version, memory estimate, parsing,
// descriptor. The estimate in particular must stay ahead of the parsing, because it is what keeps
// an oversized part from being built.
Envelope::Reading parseEnvelope(Source& source, const QString& path, Envelope::Parts parts, bool older,
                                const Envelope::BuildCost& cost)
{
    Envelope::Reading reading;
    // Returns a copy of the reading with what is known so far. A version-2 file refused further
    // down therefore still reports version 2, and one refused for its size still reports its
    // estimate.
    const auto failed = [&reading](const QString& text) {
        reading.error = text;
        return reading;
    };
    JsonScanner scanner;
    QString error;
    if (!source.scan(scanner, error))
        return failed(error);
    if (scanner.failed()) {
        return failed(Envelope::tr("Flight file %1 is not valid JSON at offset %2: %3")
                          .arg(path)
                          .arg(scanner.errorOffset())
                          .arg(scanner.error()));
    }
    if (!scanner.isObject())
        return failed(Envelope::tr("Flight file %1 does not hold an object").arg(path));
    const QJsonValue format = smallValue(source, scanner.member(QStringLiteral("format")), error);
    // An undefined value gives an empty text here, so an absent format and a failed read both end
    // up in this branch. The read error, if there is one, takes precedence in the message.
    if (format.toString() != FormatName)
        return failed(error.isEmpty() ? Envelope::tr("%1 is not a flight file").arg(path) : error);
    const QJsonValue versionValue = smallValue(source, scanner.member(QStringLiteral("version")), error);
    // The value is wrapped in an object of one member so that JsonFields can check its type and
    // word the message. An absent or null version counts as 0, which is then refused as unknown.
    JsonFields fields(QJsonObject{{QStringLiteral("version"), versionValue}}, QString());
    const int version = versionValue.isUndefined() ? 0 : int(fields.integer(QStringLiteral("version"), 0));
    if (!fields.ok())
        return failed(Envelope::tr("Flight file %1: %2").arg(path, fields.error()));
    if (version == Envelope::CurrentVersion || version == Envelope::OlderVersion)
        reading.version = version;
    // Leaves before the checks on the expected version, so a version-2 file counts as read here.
    if (parts == Envelope::Parts::Version) {
        reading.ok = reading.version != 0;
        return reading;
    }
    const int expected = older ? Envelope::OlderVersion : Envelope::CurrentVersion;
    // Comes before the general version check so that such a file gets a message telling the user
    // to convert it.
    if (version == Envelope::OlderVersion && !older)
        return failed(
            Envelope::tr("Flight file %1 is of the older version 2 and must be converted first").arg(path));
    if (version != expected)
        return failed(Envelope::tr("Flight file %1 has the unknown version %2").arg(path).arg(version));

    const QString descriptorKey = older ? OlderDescriptorKey : QStringLiteral("descriptor");
    const QString flightKey = older ? OlderFlightKey : QStringLiteral("flight");
    // What the parts to read take once parsed and built, before any is.
    reading.memory = source.heldBytes();
    // An absent member is reckoned with an empty shape: parsing it adds nothing, yet the cost
    // function is still asked, as building from nothing may have a price too.
    const auto reckon = [&](const QString& key, Envelope::Part part) {
        const JsonScanner::Member* member = scanner.member(key);
        const JsonShape shape = member ? member->shape : JsonShape();
        reading.memory += Envelope::parsedMemory(shape) + (cost ? cost(part, shape) : 0);
    };
    reckon(descriptorKey, Envelope::Part::Descriptor);
    if (parts == Envelope::Parts::Whole)
        reckon(flightKey, Envelope::Part::Flight);
    if (reading.memory > Envelope::MaxContentMemory) {
        reading.tooLarge = true;
        // Shifting by 20 bits turns bytes into whole MiB, rounded down: the limit of 2^30 bytes is
        // shown as 1024.
        return failed(Envelope::tr("Flight file %1 is too large to open: it would take about %2 MiB of memory, "
                                   "more than the %3 MiB allowed")
                          .arg(path)
                          .arg(reading.memory >> 20)
                          .arg(Envelope::MaxContentMemory >> 20));
    }

    QJsonObject descriptor;
    QJsonObject flight;
    if (!objectMember(source, scanner, descriptorKey, descriptor, error))
        return failed(Envelope::tr("Flight file %1: %2").arg(path, error));
    if (parts == Envelope::Parts::Whole) {
        if (!objectMember(source, scanner, flightKey, flight, error))
            return failed(Envelope::tr("Flight file %1: %2").arg(path, error));
    } else if (const JsonScanner::Member* member = scanner.member(flightKey)) {
        // Not read, yet of the right type.
        const QByteArray first = source.span(member->begin, member->begin + 1, error);
        if (!error.isEmpty())
            return failed(error);
        // Fetching one byte is enough to refuse a list, text or number as the flight part, so a
        // descriptor-only reading stays strict without loading what may be most of the file.
        if (first != "{" && first != "n")
            return failed(Envelope::tr("Flight file %1: %2: expected an object").arg(path, flightKey));
    }
    // After this both versions share the same descriptor reader. Messages about a faulty member of
    // a version-2 file therefore use its version-3 name.
    if (older)
        descriptor = renameDescriptor(descriptor, false);
    reading.contents.version = version;
    // Must come before descriptorFromJson, which takes the path over from the object it is given.
    reading.contents.descriptor.setEkvoFilePath(path);
    QString descriptorError;
    if (!Envelope::descriptorFromJson(descriptor, QFileInfo(path).absoluteDir(), reading.contents.descriptor,
                                      &descriptorError))
        return failed(Envelope::tr("Flight file %1: %2").arg(path, descriptorError));
    reading.contents.flight = flight;
    reading.ok = true;
    return reading;
}

} // namespace

// A shape of 1 object, 2 values, 2 members, 3 texts and 10 text bytes takes 256 + 4 * 48 + 3 * 24
// + 10 * 4 = 560 bytes.
qint64 FlightFileEnvelope::parsedMemory(const JsonShape& shape)
{
    return (shape.objects + shape.arrays) * ParsedContainerMemory + (shape.values + shape.members) * ParsedItemMemory
         + shape.texts * ParsedTextMemory + shape.textBytes * ParsedTextByteMemory;
}

FlightFileEnvelope::Reading FlightFileEnvelope::readFile(const QString& path, Parts parts,
                                                         const std::atomic<bool>* cancel, const BuildCost& cost)
{
    Reading reading;
    if (parts == Parts::Whole) {
        // Read whole: the flight part is most of it.
        QByteArray bytes;
        // The bytes are declared ahead of the source that refers to them and so outlive it. They
        // count in full towards the memory estimate.
        if (!RegularFile::read(path, MaxFileSize, bytes, &reading.error))
            return reading;
        BytesSource source(bytes, cancel);
        return parseEnvelope(source, path, parts, false, cost);
    }
    QFile file;
    if (!RegularFile::open(file, path, MaxFileSize, &reading.error))
        return reading;
    // For a version or descriptor reading the file stays open until parsing is done, since the
    // spans are fetched from it after the scan.
    FileSource source(file, path, cancel);
    return parseEnvelope(source, path, parts, false, cost);
}

int FlightFileEnvelope::findVersion(const QString& path)
{
    // The whole text is scanned even for this, so the time grows with the file's size, and a
    // syntax error anywhere in it gives 0.
    return readFile(path, Parts::Version).version;
}

bool FlightFileEnvelope::read(const QString& path, Contents& contents, QString* error)
{
    Reading reading = readFile(path, Parts::Whole);
    if (!reading.ok) {
        setError(error, reading.error);
        return false;
    }
    // The caller's contents are replaced only here, after the reading has succeeded.
    contents = std::move(reading.contents);
    return true;
}

namespace {

bool readFromBytes(const QByteArray& bytes, const QString& path, FlightFileEnvelope::Contents& contents,
                   QString* error, bool older)
{
    // Bytes handed in have not passed the size check made when a file is opened, so the same limit
    // is applied here.
    if (bytes.size() > FlightFileEnvelope::MaxFileSize) {
        setError(error, FlightFileEnvelope::tr("Flight file too large: %1").arg(path));
        return false;
    }
    BytesSource source(bytes, nullptr);
    // Without a cancel flag or a cost function the scan runs to its end, and the memory limit
    // covers only the bytes and their parsed form.
    FlightFileEnvelope::Reading reading = parseEnvelope(source, path, FlightFileEnvelope::Parts::Whole, older, {});
    if (!reading.ok) {
        setError(error, reading.error);
        return false;
    }
    contents = std::move(reading.contents);
    return true;
}

} // namespace

bool FlightFileEnvelope::readBytes(const QByteArray& bytes, const QString& path, Contents& contents, QString* error)
{
    return readFromBytes(bytes, path, contents, error, false);
}

// Accepts version 2 alone; a version-3 text fails the version check. Only the descriptor's members
// are renamed, and the flight part is passed on as it stands.
bool FlightFileEnvelope::readOlderBytes(const QByteArray& bytes, const QString& path, Contents& contents,
                                        QString* error)
{
    return readFromBytes(bytes, path, contents, error, true);
}

QByteArray FlightFileEnvelope::toBytes(const QString& path, const FlightDescriptorData& descriptor,
                                       const QJsonObject& flight, int version)
{
    // Paths are made relative to the folder of this path, so it must be the place where the file
    // will be stored, or the paths will not resolve when read back.
    const QJsonObject descriptorObject = descriptorToJson(descriptor, QFileInfo(path).absoluteDir());
    // Only 2 selects the older layout. Any other number is written as given into the current
    // layout, so 7 makes a file that readFile refuses as unknown.
    const bool older = version == OlderVersion;
    const QJsonObject root{
        {older ? OlderDescriptorKey : QStringLiteral("descriptor"),
         older ? renameDescriptor(descriptorObject, true) : descriptorObject},
        {older ? OlderFlightKey : QStringLiteral("flight"), flight},
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), version},
    };
    // QJsonObject keeps its keys sorted, so the order of the members above has no effect on the
    // bytes.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    // Written where its links lead, which must be inside its own folder.
    const QString target = ConfinedFolder(QFileInfo(path).absolutePath()).resolve(path);
    // An empty target means that the path leads out of its folder. The check comes before the
    // writer is called, so nothing is written then.
    if (target.isEmpty()) {
        setError(error, FlightFileEnvelope::tr("Flight file %1 not written: it leads out of its folder").arg(path));
        return false;
    }
    QString reason;
    // Writes to the resolved target, so a link inside the folder stays a link and the file it
    // points to is replaced. Messages still name the path the caller gave.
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
    // No error text is passed on, so a caller learns only that the writing failed, not why.
    return writeWhole(path, toBytes(path, descriptor, flight, version), nullptr);
}

} // namespace korv
