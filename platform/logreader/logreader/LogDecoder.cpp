/*
 * Turns the bytes of a flight log into a LogFile tree, or into an error text. Two ways lead in:
 * parse loads the whole file and hands it to parseBytes, while readFileDef loads only the head,
 * and both go through readHeader, so they accept and refuse the same magic, version and
 * definition. A Reader walks forward through the bytes, so the order of the read calls is the
 * format itself and must match LogWriter::toBytes. Counts are tested against the bytes left before
 * they are used, and the first failure ends the parse.
 */
#include "LogDecoder.h"

#include <coretools/RegularFile.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtEndian>

#include <limits>

namespace korv {

namespace {

// A bounds-checked reader: every read fails once the bytes run out.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qint64 left() const { return m_bytes.size() - m_offset; }
    qint64 offset() const { return m_offset; }

    template <typename T>
    bool read(T& value)
    {
        // The cast keeps the comparison signed. A refused read leaves both the value and the
        // offset unchanged.
        if (left() < qint64(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_bytes.constData() + m_offset);
        m_offset += sizeof(T);
        return true;
    }

    bool bytes(qint64 count, QByteArray& out)
    {
        // Tested before mid, which would quietly return fewer bytes when the count runs past the
        // end.
        if (count < 0 || count > left())
            return false;
        out = m_bytes.mid(m_offset, count);
        m_offset += count;
        return true;
    }

    // When the text is cut short, the offset already stands behind the length, so a caller must
    // give up after a failure rather than retry.
    bool name(QString& out)
    {
        quint16 length = 0;
        QByteArray text;
        if (!read(length) || !bytes(length, text))
            return false;
        out = QString::fromUtf8(text);
        return true;
    }

private:
    // Only a reference is held: the byte array must outlive the reader, so never pass a temporary.
    const QByteArray& m_bytes;
    qint64 m_offset = 0;
};

QString tr(const char* text)
{
    return QCoreApplication::translate("korv::LogDecoder", text);
}

// Lenient on purpose of the JSON defaults: a missing member or one of the wrong type becomes an
// empty text or 0 and does not fail the log.
LogFileDef readDefinition(const QJsonObject& object)
{
    LogFileDef def;
    def.robotId = object.value("robot_id").toString();
    def.payloadId = object.value("payload_id").toString();
    def.firmwareVersion = object.value("firmware_version").toString();
    def.flightName = object.value("flight_name").toString();
    def.missionName = object.value("mission_name").toString();
    def.flightNumber = object.value("flight_number").toInt();
    // Without the member the time stays default-constructed, which keeps "no start time" apart
    // from a start at 0 ms.
    if (object.contains("start_time_ms"))
        def.timeStamp = Time(object.value("start_time_ms").toDouble(), msec, true);
    const QJsonValue frequency = object.value("camera_imu_frequency_hz");
    // Converting a double outside the range of quint32 would be undefined, so a negative or too
    // large number, like a text, leaves the frequency unset.
    if (frequency.isDouble() && frequency.toDouble() >= 0 && frequency.toDouble() <= 4294967295.0)
        def.cameraImuFrequency = quint32(frequency.toDouble());
    return def;
}

// Smallest sizes on file, used to bound the counts before any allocation.
constexpr qint64 MinGroupBytes = 2 + 4;
// An empty name (2), the type (1) and the two counts (4 + 4) make 11 bytes, so with 100 bytes left
// a count of 9 variables passes (99) and 10 is refused.
constexpr qint64 MinVariableBytes = 2 + 1 + 4 + 4;

/// Reads the magic, the format version and the definition.
bool readHeader(Reader& in, LogFileDef& def, QString& error)
{
    QByteArray magic;
    if (!in.bytes(4, magic) || magic != QByteArray(LogDecoder::Magic, 4)) {
        error = tr("Not a flight log");
        return false;
    }
    quint16 version = 0;
    if (!in.read(version)) {
        error = tr("The log file is damaged");
        return false;
    }
    // Checked before anything further is read, so the bytes of another version are not interpreted
    // by this version's layout.
    if (version != LogDecoder::FormatVersion) {
        error = tr("Unsupported log format version %1").arg(version);
        return false;
    }
    quint32 definitionLength = 0;
    QByteArray definition;
    // The unsigned length widens to qint64, so even 0xFFFFFFF0 stays positive and is refused as
    // larger than what is left.
    if (!in.read(definitionLength) || !in.bytes(definitionLength, definition)) {
        error = tr("The log file is damaged");
        return false;
    }
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(definition, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || !document.isObject()) {
        error = tr("The log definition is not readable");
        return false;
    }
    def = readDefinition(document.object());
    return true;
}

} // namespace

LogFile* LogDecoder::parseBytes(const QByteArray& bytes, QString* error,
                                const std::function<void(qint64, qint64)>& progress)
{
    const auto fail = [error](const QString& text) -> LogFile* {
        if (error)
            *error = text;
        return nullptr;
    };
    const QString damaged = tr("The log file is damaged");
    Reader in(bytes);
    LogFileDef def;
    QString headerError;
    if (!readHeader(in, def, headerError))
        return fail(headerError);
    // Owned here until the release at the end, so each early return frees the groups read so far.
    auto file = std::make_unique<LogFile>();
    file->setFileDef(def);

    quint32 groupCount = 0;
    // Widened before multiplying: the largest count times 6 fits easily in 64 bits but not in 32.
    if (!in.read(groupCount) || qint64(groupCount) * MinGroupBytes > in.left())
        return fail(damaged);
    for (quint32 g = 0; g < groupCount; ++g) {
        QString groupName;
        quint32 variableCount = 0;
        if (!in.name(groupName) || !in.read(variableCount) || qint64(variableCount) * MinVariableBytes > in.left())
            return fail(damaged);
        LogGroup* group = file->addGroup(groupName);
        for (quint32 v = 0; v < variableCount; ++v) {
            QString variableName;
            quint8 type = 0;
            quint32 elements = 0;
            quint32 samples = 0;
            if (!in.name(variableName) || !in.read(type) || !in.read(elements) || !in.read(samples))
                return fail(damaged);
            // A size of 0 marks an unknown type byte; refusing it here is also what makes the cast
            // to ElementType below valid.
            const int size = LogVariable::elementSize(type);
            if (size == 0)
                return fail(damaged);
            constexpr quint32 IntMax = quint32(std::numeric_limits<int>::max());
            // LogVariable takes its counts as int, where larger values would turn negative.
            if (elements > IntMax || samples > IntMax)
                return fail(damaged);
            // Samples without elements would hold no bytes: their count could
            // not be bounded by the file.
            if (elements == 0 && samples != 0)
                return fail(damaged);
            // At most 2^31 × 2^31 × 8 = 2^65 would overflow; check in steps.
            const qint64 perSample = qint64(elements) * size;
            // Dividing avoids the overflowing product. With 100 bytes left and 12 per sample, 8
            // samples pass (100 / 8 = 12) and 9 are refused (100 / 9 = 11). Past this test
            // perSample * samples cannot exceed the bytes left.
            if (samples != 0 && perSample > in.left() / qint64(samples))
                return fail(damaged);
            QByteArray data;
            if (!in.bytes(perSample * samples, data))
                return fail(damaged);
            group->addVariable(std::make_unique<LogVariable>(variableName, LogVariable::ElementType(type),
                                                             int(elements), int(samples), data));
            if (progress)
                progress(in.offset(), bytes.size());
        }
    }
    return file.release();
}

LogFile* LogDecoder::parse(const QString& path, QSharedPointer<TaskInfo> task) const
{
    QByteArray bytes;
    QString openError;
    if (!RegularFile::read(path, MaxFileSize, bytes, &openError)) {
        if (task)
            task->setFailed(tr("Could not open log file: %1").arg(openError));
        return nullptr;
    }
    QString error;
    // Capturing the task by reference works because parseBytes calls the function only while it
    // runs and does not keep it.
    LogFile* log = parseBytes(bytes, &error, [&task](qint64 done, qint64 total) {
        if (task)
            task->setProgress(quint64(done), quint64(total));
    });
    if (task) {
        if (log) {
            // parseBytes reports only after a variable, so a log without variables would otherwise
            // never show full progress.
            task->setProgress(quint64(bytes.size()), quint64(bytes.size()));
            task->setSucceeded(QString());
        } else {
            // Both arguments go into one arg call, so a "%1" inside the path is not taken for a
            // placeholder.
            task->setFailed(QString("%1: %2").arg(error, path));
        }
    }
    return log;
}

bool LogDecoder::readFileDef(const QString& path, LogFileDef* def, QString* error)
{
    QFile file;
    QString openError;
    if (!RegularFile::open(file, path, MaxFileSize, &openError)) {
        if (error)
            *error = tr("Could not open log file: %1").arg(openError);
        return false;
    }
    // The definition is small: read the head of the file only.
    const QByteArray head = file.read(qMin<qint64>(file.size(), MaxHeaderBytes));
    // The limit covers the 10 bytes before the definition too, so a definition longer than
    // MaxHeaderBytes - 10 is refused here as damaged.
    Reader in(head);
    LogFileDef read;
    QString headerError;
    if (!readHeader(in, read, headerError)) {
        if (error)
            *error = QString("%1: %2").arg(headerError, path);
        return false;
    }
    // Copied only after success: on failure the caller's definition keeps its old content.
    if (def)
        *def = read;
    return true;
}

} // namespace korv
