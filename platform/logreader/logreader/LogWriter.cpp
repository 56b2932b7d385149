/*
 * Builds a flight log in memory and lays it out in the order LogDecoder reads. Values are turned
 * into stored bytes when a variable is added, while the counts, names and definition are encoded
 * only in toBytes, which save then writes to disk. The definition may therefore be set before or
 * after the variables. A change to the layout in toBytes needs the same change in the decoder's
 * reading order.
 */
#include "LogWriter.h"

#include "LogDecoder.h"

#include <coretools/WholeFileWriter.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>

namespace korv {

namespace {

// The argument's type decides how many bytes are written, so callers cast to the exact width on
// file; a bare size() would store 8 bytes on a 64-bit platform where the decoder reads 4.
template <typename T>
void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void appendName(QByteArray& out, const QString& name)
{
    // The length field has 16 bits, so the name is cut to 65535 bytes, counted in UTF-8 and not in
    // characters.
    const QByteArray utf8 = name.toUtf8().left(0xFFFF);
    append(out, quint16(utf8.size()));
    out.append(utf8);
}

// The value must fit the type once its fraction is dropped: C++ leaves the conversion of an
// out-of-range double to an integer undefined. Integers above 2^53 may already have been rounded
// in the double.
void appendValue(QByteArray& out, LogVariable::ElementType type, double value)
{
    switch (type) {
    case LogVariable::Bool:
        append(out, quint8(value != 0));
        break;
    case LogVariable::UInt8:
        append(out, quint8(value));
        break;
    case LogVariable::Int8:
        append(out, qint8(value));
        break;
    case LogVariable::UInt16:
        append(out, quint16(value));
        break;
    case LogVariable::Int16:
        append(out, qint16(value));
        break;
    case LogVariable::UInt32:
        append(out, quint32(value));
        break;
    case LogVariable::Int32:
        append(out, qint32(value));
        break;
    case LogVariable::UInt64:
        append(out, quint64(value));
        break;
    case LogVariable::Int64:
        append(out, qint64(value));
        break;
    case LogVariable::Float: {
        const float f = float(value);
        quint32 bits;
        // Copies the bits into an integer so that append can set their byte order, the reverse of
        // LogVariable::number.
        std::memcpy(&bits, &f, sizeof bits);
        append(out, bits);
        break;
    }
    case LogVariable::Double: {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        append(out, bits);
        break;
    }
    }
}

} // namespace

// The reference holds only until the next group is appended, which may move the list's storage, so
// use it at once.
LogWriter::Group& LogWriter::group(const QString& name)
{
    for (Group& existing : m_groups) {
        if (existing.name == name)
            return existing;
    }
    m_groups.append(Group{name, {}});
    return m_groups.last();
}

void LogWriter::addVariable(const QString& groupName, const QString& name, LogVariable::ElementType type,
                            int elements, const QList<double>& values)
{
    // Integer division drops a partial sample: 7 values at 3 elements give 2 samples, and 6 values
    // are stored. With 0 elements there are no samples and no data.
    const int samples = elements > 0 ? int(values.size()) / elements : 0;
    QByteArray data;
    for (int i = 0; i < samples * elements; ++i)
        appendValue(data, type, values[i]);
    addRawVariable(groupName, name, type, elements, samples, data);
}

// The counts are stored without comparing them to the data. They must agree with its size, or the
// decoder takes the following bytes from the wrong place.
void LogWriter::addRawVariable(const QString& groupName, const QString& name, LogVariable::ElementType type,
                               int elements, int samples, const QByteArray& data)
{
    group(groupName).variables.append(Variable{name, type, quint32(elements), quint32(samples), data});
}

QByteArray LogWriter::bigEndian(const QList<quint16>& values)
{
    QByteArray out(values.size() * 2, Qt::Uninitialized);
    // Fills both bytes of each value, as the buffer starts uninitialized: 0x1234 becomes 12 34.
    for (qsizetype i = 0; i < values.size(); ++i)
        qToBigEndian(values[i], out.data() + 2 * i);
    return out;
}

QByteArray LogWriter::toBytes() const
{
    QJsonObject definition{{"robot_id", m_def.robotId},
                           {"payload_id", m_def.payloadId},
                           {"firmware_version", m_def.firmwareVersion},
                           {"flight_name", m_def.flightName},
                           {"mission_name", m_def.missionName},
                           {"flight_number", m_def.flightNumber}};
    // An invalid time is left out altogether, so it reads back as unset.
    if (m_def.timeStamp.isValid())
        definition.insert("start_time_ms", m_def.timeStamp.value(msec));
    // A double holds each quint32 exactly, so the number survives JSON unchanged.
    if (m_def.cameraImuFrequency)
        definition.insert("camera_imu_frequency_hz", double(*m_def.cameraImuFrequency));
    const QByteArray json = QJsonDocument(definition).toJson(QJsonDocument::Compact);

    // The length is given because Magic has no terminating zero.
    QByteArray out(LogDecoder::Magic, 4);
    append(out, LogDecoder::FormatVersion);
    // Stands at byte 6, after the magic (4) and the version (2); the definition follows at byte
    // 10.
    append(out, quint32(json.size()));
    out.append(json);
    append(out, quint32(m_groups.size()));
    for (const Group& group : m_groups) {
        appendName(out, group.name);
        append(out, quint32(group.variables.size()));
        for (const Variable& variable : group.variables) {
            appendName(out, variable.name);
            append(out, quint8(variable.type));
            append(out, variable.elements);
            append(out, variable.samples);
            out.append(variable.data);
        }
    }
    return out;
}

bool LogWriter::save(const QString& path, QString* error) const
{
    QString reason;
    if (!WholeFileWriter::writeFile(path, toBytes(), &reason)) {
        if (error)
            *error = QString("Could not write log file %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

} // namespace korv
