#include <scenedata/LasLoader.h>

#include <scenedata/ByteCursor.h>
#include <scenedata/SceneDataLog.h>
#include <scenedata/TaskReporting.h>
#include <scenedata/WholeFileWriter.h>

#include <QFile>
#include <QObject>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace korv {

using detail::ByteReader;
using detail::ByteWriter;
using detail::ProgressStep;
using detail::reportFailure;
using detail::reportProgress;
using detail::reportSuccess;

namespace {

/// The header fields that reading uses all lie within the first 227 bytes,
/// the header of LAS 1.0 to 1.2.
constexpr quint64 UsedHeaderBytes = 227;

template <typename Header, typename Visit>
void visitHeader(Header& h, Visit& v)
{
    v(h.fileSignature);
    v(h.fileSourceId);
    v(h.globalEncoding);
    v(h.projectId1);
    v(h.projectId2);
    v(h.projectId3);
    v(h.projectId4);
    v(h.versionMajor);
    v(h.versionMinor);
    v(h.systemIdentifier);
    v(h.generatingSoftware);
    v(h.fileCreationDayOfYear);
    v(h.fileCreationYear);
    v(h.headerSize);
    v(h.offsetToPointData);
    v(h.numberOfVariableLengthRecords);
    v(h.pointDataRecordFormat);
    v(h.pointDataRecordLength);
    v(h.legacyNumberOfPointRecords);
    v(h.legacyNumberOfPointsByReturn);
    v(h.xScaleFactor);
    v(h.yScaleFactor);
    v(h.zScaleFactor);
    v(h.xOffset);
    v(h.yOffset);
    v(h.zOffset);
    v(h.maxX);
    v(h.minX);
    v(h.maxY);
    v(h.minY);
    v(h.maxZ);
    v(h.minZ);
    v(h.startOfWaveformDataPacketRecord);
    v(h.startOfFirstExtendedVariableLengthRecord);
    v(h.numberOfExtendedVariableLengthRecords);
    v(h.numberOfPointRecords);
    v(h.numberOfPointsByReturn);
}

template <typename Record>
constexpr bool hasGpsTime = !std::is_same_v<std::remove_const_t<Record>, LasPointV2>;
template <typename Record>
constexpr bool hasColor = !std::is_same_v<std::remove_const_t<Record>, LasPointV1>;

/// The fields of a point record in file order.
template <typename Record, typename Visit>
void visitPoint(Record& p, Visit& v)
{
    v(p.x);
    v(p.y);
    v(p.z);
    v(p.intensity);
    v(p.returnFlags);
    v(p.classification);
    v(p.scanAngleRank);
    v(p.userData);
    v(p.pointSourceId);
    if constexpr (hasGpsTime<Record>)
        v(p.gpsTime);
    if constexpr (hasColor<Record>) {
        v(p.red);
        v(p.green);
        v(p.blue);
    }
}

bool fits(const QByteArray& data, quint64 offset, quint64 size)
{
    const quint64 length = quint64(data.size());
    return offset <= length && length - offset >= size;
}

template <typename Record>
bool readPoint(Record& p, const QByteArray& data, quint64& offset)
{
    if (!fits(data, offset, Record::Size))
        return false;
    ByteReader reader(data, offset);
    visitPoint(p, reader);
    return reader.ok();
}

template <typename Record>
bool writePoint(const Record& p, QByteArray& data, quint64& offset)
{
    if (!fits(data, offset, Record::Size))
        return false;
    ByteWriter writer(data, offset);
    visitPoint(p, writer);
    return writer.ok();
}

/// Truncates toward zero, clamping to the range of I; NaN gives 0.
template <typename I>
I truncateClamped(double value)
{
    constexpr double lowest = double(std::numeric_limits<I>::min());
    constexpr double highest = double(std::numeric_limits<I>::max());
    if (std::isnan(value))
        return 0;
    if (value <= lowest)
        return std::numeric_limits<I>::min();
    if (value >= highest)
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

/// The colour of a format 1 point, which has none: a hue ramp of the intensity.
QColor intensityColor(quint16 intensity)
{
    const int hue = std::max(0, 240 - int(intensity) / 110);
    return QColor::fromHsv(hue, 255, 255, 255);
}

template <typename Record>
ColoredDataPoint toPoint(const Record& r, const LasHeader& h)
{
    const QVector3D v(float(r.x * h.xScaleFactor + h.xOffset), float(r.y * h.yScaleFactor + h.yOffset),
                      float(r.z * h.zScaleFactor + h.zOffset));
    QColor color;
    if constexpr (hasColor<Record>)
        color = QColor::fromRgba64(r.red, r.green, r.blue, 65535);
    else
        color = intensityColor(r.intensity);
    Time recorded;
    if constexpr (hasGpsTime<Record>)
        recorded = Time(r.gpsTime, sec, true);
    return ColoredDataPoint(v, color, float(r.intensity), recorded);
}

template <typename Record>
Record toRecord(const ColoredDataPoint& p)
{
    Record r;
    r.x = truncateClamped<qint32>(double(p.v().x()) / LasHeader::ScaleFactorMm);
    r.y = truncateClamped<qint32>(double(p.v().y()) / LasHeader::ScaleFactorMm);
    r.z = truncateClamped<qint32>(double(p.v().z()) / LasHeader::ScaleFactorMm);
    // The low 16 bits of the truncated intensity.
    r.intensity = quint16(truncateClamped<qint64>(p.intensity()));
    if constexpr (hasGpsTime<Record>)
        r.gpsTime = p.timeRecorded().value(sec);
    if constexpr (hasColor<Record>) {
        // The 16-bit channels are exactly the floating-point channels × 65535.
        const QRgba64 c = p.color().rgba64();
        r.red = c.red();
        r.green = c.green();
        r.blue = c.blue();
    }
    return r;
}

template <typename Record>
void readPoints(const QByteArray& data, const LasHeader& header, quint64 count, quint64 stride,
                QList<ColoredDataPoint>& points, const TaskInfoPtr& info)
{
    for (quint64 i = 0; i < count; ++i) {
        if (i % ProgressStep == 0) {
            qCDebug(sceneDataLog) << i << "/" << count;
            reportProgress(info, i, count);
        }
        quint64 offset = header.offsetToPointData + i * stride;
        Record record;
        readPoint(record, data, offset); // within the data: checked against the count before
        points.append(toPoint(record, header));
    }
}

template <typename Record>
void writePoints(const QList<ColoredDataPoint>& points, QByteArray& data, quint64 offset, const TaskInfoPtr& info)
{
    const quint64 n = quint64(points.size());
    for (quint64 i = 0; i < n; ++i) {
        if (i % ProgressStep == 0) {
            qCDebug(sceneDataLog) << i + 1 << "/" << n;
            reportProgress(info, i + 1, n);
        }
        writePoint(toRecord<Record>(points.at(qsizetype(i))), data, offset);
    }
}

/// The record size of a supported point format, 0 for any other.
int recordSize(int format)
{
    switch (format) {
    case LasHeader::PointDataRecordFormat1:
        return LasHeader::PointDataRecordFormat1Size;
    case LasHeader::PointDataRecordFormat2:
        return LasHeader::PointDataRecordFormat2Size;
    case LasHeader::PointDataRecordFormat3:
        return LasHeader::PointDataRecordFormat3Size;
    default:
        return 0;
    }
}

QByteArray text(const char* chars, int size)
{
    return QByteArray(chars, int(qstrnlen(chars, size)));
}

} // namespace

bool LasHeader::read(const QByteArray& data, quint64& offset)
{
    ByteReader reader(data, offset);
    visitHeader(*this, reader);
    return reader.ok();
}

bool LasHeader::write(QByteArray& data, quint64& offset) const
{
    if (!fits(data, offset, HeaderSize))
        return false;
    ByteWriter writer(data, offset);
    visitHeader(*this, writer);
    return writer.ok();
}

bool LasPointV1::read(const QByteArray& data, quint64& offset)
{
    return readPoint(*this, data, offset);
}

bool LasPointV1::write(QByteArray& data, quint64& offset) const
{
    return writePoint(*this, data, offset);
}

bool LasPointV2::read(const QByteArray& data, quint64& offset)
{
    return readPoint(*this, data, offset);
}

bool LasPointV2::write(QByteArray& data, quint64& offset) const
{
    return writePoint(*this, data, offset);
}

bool LasPointV3::read(const QByteArray& data, quint64& offset)
{
    return readPoint(*this, data, offset);
}

bool LasPointV3::write(QByteArray& data, quint64& offset) const
{
    return writePoint(*this, data, offset);
}

LasHeader LasLoader::decodeHeader(const QByteArray& data, quint64& offset)
{
    LasHeader h;
    if (!h.read(data, offset))
        qCWarning(sceneDataLog) << "Could not read LAS file header";
    if (sceneDataLog().isDebugEnabled()) {
        qCDebug(sceneDataLog) << "ID:" << text(h.fileSignature, LasHeader::FileSignatureSize) << h.fileSourceId
                              << h.globalEncoding << h.projectId1 << h.projectId2 << h.projectId3
                              << QByteArray(reinterpret_cast<const char*>(h.projectId4), LasHeader::ProjectId4Size).toHex();
        qCDebug(sceneDataLog) << "Version:" << h.versionMajor << h.versionMinor;
        qCDebug(sceneDataLog) << "System:" << text(h.systemIdentifier, LasHeader::SystemIdentifierSize)
                              << text(h.generatingSoftware, LasHeader::GeneratingSoftwareSize);
        qCDebug(sceneDataLog) << "Date:" << h.fileCreationDayOfYear << h.fileCreationYear;
        qCDebug(sceneDataLog) << "Header/Offset:" << h.headerSize << h.offsetToPointData;
        qCDebug(sceneDataLog) << "VLR:" << h.numberOfVariableLengthRecords;
        qCDebug(sceneDataLog) << "Format:" << h.pointDataRecordFormat << h.pointDataRecordLength;
        qCDebug(sceneDataLog) << "Legacy points:" << h.legacyNumberOfPointRecords << h.legacyNumberOfPointsByReturn[0]
                              << h.legacyNumberOfPointsByReturn[1] << h.legacyNumberOfPointsByReturn[2]
                              << h.legacyNumberOfPointsByReturn[3] << h.legacyNumberOfPointsByReturn[4];
        qCDebug(sceneDataLog) << "Scale:" << h.xScaleFactor << h.yScaleFactor << h.zScaleFactor;
        qCDebug(sceneDataLog) << "Offset:" << h.xOffset << h.yOffset << h.zOffset;
        qCDebug(sceneDataLog) << "Max/Min:" << h.maxX << h.minX << h.maxY << h.minY << h.maxZ << h.minZ;
        qCDebug(sceneDataLog) << "Wave:" << h.startOfWaveformDataPacketRecord
                              << h.startOfFirstExtendedVariableLengthRecord
                              << h.numberOfExtendedVariableLengthRecords << h.numberOfPointRecords;
    }
    return h;
}

QList<ColoredDataPoint> LasLoader::decode(const QString& path, QSharedPointer<TaskInfo> info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFailure(info, QObject::tr("Could not open file %1").arg(path));
        return {};
    }
    const QByteArray data = file.readAll();
    file.close();

    quint64 offset = 0;
    const LasHeader header = decodeHeader(data, offset);
    if (quint64(data.size()) < UsedHeaderBytes) {
        reportFailure(info, QObject::tr("Could not read LAS file header"));
        return {};
    }
    const int size = recordSize(header.pointDataRecordFormat);
    if (size == 0) {
        qCWarning(sceneDataLog) << "Point record format" << header.pointDataRecordFormat << "not supported:" << path;
        reportFailure(info, QObject::tr("Point record format not supported"));
        return {};
    }
    // Other writers may add bytes to every record; the record length says how many.
    const quint64 stride = std::max<quint64>(size, header.pointDataRecordLength);
    const quint64 count = header.legacyNumberOfPointRecords;
    const quint64 length = quint64(data.size());
    const quint64 available = header.offsetToPointData <= length ? (length - header.offsetToPointData) / stride : 0;
    if (count > available) {
        qCWarning(sceneDataLog) << path << "announces" << count << "points but holds" << available;
        reportFailure(info, QObject::tr("LAS file %1 is truncated").arg(path));
        return {};
    }

    QList<ColoredDataPoint> points;
    points.reserve(qsizetype(count));
    switch (header.pointDataRecordFormat) {
    case LasHeader::PointDataRecordFormat1:
        readPoints<LasPointV1>(data, header, count, stride, points, info);
        break;
    case LasHeader::PointDataRecordFormat2:
        readPoints<LasPointV2>(data, header, count, stride, points, info);
        break;
    default:
        readPoints<LasPointV3>(data, header, count, stride, points, info);
        break;
    }
    reportProgress(info, count, count);
    reportSuccess(info);
    qCDebug(sceneDataLog) << "Read" << points.size() << "points from" << path;
    return points;
}

bool LasLoader::encode(const QString& path, const QList<ColoredDataPoint>& points, int format,
                       QSharedPointer<TaskInfo> info)
{
    // Checked before the file is touched, so a bad call never empties a file.
    const int size = recordSize(format);
    if (size == 0) {
        reportFailure(info, QObject::tr("Point record format not supported"));
        return false;
    }

    const quint64 n = quint64(points.size());
    LasHeader header;
    std::memcpy(header.systemIdentifier, "OS0", 3);
    // LAS 1.4 keeps the legacy counts at 0 when the count does not fit them.
    const quint32 legacyCount = n <= std::numeric_limits<quint32>::max() ? quint32(n) : 0;
    header.legacyNumberOfPointRecords = legacyCount;
    header.legacyNumberOfPointsByReturn[0] = legacyCount;
    header.numberOfPointRecords = n;
    header.numberOfPointsByReturn[0] = n;
    header.pointDataRecordFormat = quint8(format);
    header.pointDataRecordLength = quint16(size);
    for (const ColoredDataPoint& p : points) {
        const double x = p.v().x(), y = p.v().y(), z = p.v().z();
        header.minX = std::min(header.minX, x);
        header.maxX = std::max(header.maxX, x);
        header.minY = std::min(header.minY, y);
        header.maxY = std::max(header.maxY, y);
        header.minZ = std::min(header.minZ, z);
        header.maxZ = std::max(header.maxZ, z);
    }

    QByteArray data(qsizetype(LasHeader::HeaderSize + size * n), Qt::Uninitialized);
    quint64 offset = 0;
    header.write(data, offset);
    switch (format) {
    case LasHeader::PointDataRecordFormat1:
        writePoints<LasPointV1>(points, data, offset, info);
        break;
    case LasHeader::PointDataRecordFormat2:
        writePoints<LasPointV2>(points, data, offset, info);
        break;
    default:
        writePoints<LasPointV3>(points, data, offset, info);
        break;
    }

    switch (detail::WholeFileWriter::write(path, data)) {
    case detail::WholeFileWriter::OpenFailed:
        reportFailure(info, QObject::tr("Could not open file %1").arg(path));
        return false;
    case detail::WholeFileWriter::WriteFailed:
        reportFailure(info, QObject::tr("Could not write file %1").arg(path));
        return false;
    case detail::WholeFileWriter::Written:
        break;
    }
    reportProgress(info, n, n);
    reportSuccess(info);
    return true;
}

} // namespace korv
