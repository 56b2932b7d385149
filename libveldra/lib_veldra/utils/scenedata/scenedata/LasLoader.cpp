#include <scenedata/LasLoader.h>

#include <scenedata/ByteCursor.h>
#include <scenedata/SceneDataLog.h>
#include <scenedata/TaskReporting.h>

#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <QFile>
#include <QFileInfo>
#include <QRgba64>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace korv {

using detail::ByteReader;
using detail::ByteWriter;
using detail::isProgressStep;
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

/// The number of point records: the legacy 32-bit count, or in a LAS 1.4
/// header whose legacy count is 0 (as for more than 2^32 − 1 points, and as
/// some writers always leave it), the 64-bit count.
quint64 pointCount(const LasHeader& h)
{
    const bool hasWideCount = (h.versionMajor > 1 || (h.versionMajor == 1 && h.versionMinor >= 4))
        && h.headerSize >= LasHeader::OffsetToNumberOfPointsRecord + sizeof(h.numberOfPointRecords);
    if (h.legacyNumberOfPointRecords == 0 && hasWideCount)
        return h.numberOfPointRecords;
    return h.legacyNumberOfPointRecords;
}

/// The colours of format 1 points, which have none: a hue ramp of the
/// intensity, hue 240 − ⌊intensity / 110⌋ and not below 0, looked up by
/// `rampStep`.
class IntensityRamp
{
public:
    static constexpr int Steps = 241;

    static int rampStep(quint16 intensity) { return std::min(int(intensity) / 110, Steps - 1); }

    static const IntensityRamp& instance()
    {
        static const IntensityRamp ramp;
        return ramp;
    }

    const QColor& color(quint16 intensity) const { return m_colors[std::size_t(rampStep(intensity))]; }

private:
    IntensityRamp()
    {
        for (int step = 0; step < Steps; ++step)
            m_colors[std::size_t(step)] = QColor::fromHsv(240 - step, 255, 255, 255);
    }

    std::array<QColor, Steps> m_colors;
};

/// The fields at their offsets in a point record of formats 1 to 3.
namespace field {
constexpr int X = 0;
constexpr int Y = 4;
constexpr int Z = 8;
constexpr int Intensity = 12;
constexpr int GpsTime = 20;           ///< formats 1 and 3
constexpr int ColorOfFormat2 = 20;    ///< red, green, blue
constexpr int ColorOfFormat3 = 28;
} // namespace field

template <typename T>
T load(const uchar* at)
{
    return qFromLittleEndian<T>(at);
}

/// Turns the records of one point format into points, straight from their
/// bytes: what the reading table of each format gives, in the same
/// operations as `LasPointV1`..`V3` read through their members would.
template <int Format>
class RecordDecoder
{
public:
    explicit RecordDecoder(const LasHeader& h)
        : m_scale{h.xScaleFactor, h.yScaleFactor, h.zScaleFactor}, m_offset{h.xOffset, h.yOffset, h.zOffset},
          m_seconds(sec), m_ramp(IntensityRamp::instance())
    {
    }

    /// Constructs at `out` the points of `count` records that start at
    /// `records`, `stride` bytes apart.
    void decode(const uchar* records, std::size_t count, std::size_t stride, ColoredDataPoint* out) const
    {
        for (std::size_t k = 0; k < count; ++k) {
            const uchar* r = records + k * stride;
            const QVector3D v(float(load<qint32>(r + field::X) * m_scale[0] + m_offset[0]),
                              float(load<qint32>(r + field::Y) * m_scale[1] + m_offset[1]),
                              float(load<qint32>(r + field::Z) * m_scale[2] + m_offset[2]));
            const quint16 intensity = load<quint16>(r + field::Intensity);
            if constexpr (Format == LasHeader::PointDataRecordFormat1) {
                new (out + k) ColoredDataPoint(v, m_ramp.color(intensity), float(intensity),
                                               Time(load<double>(r + field::GpsTime), m_seconds, true));
            } else if constexpr (Format == LasHeader::PointDataRecordFormat2) {
                new (out + k) ColoredDataPoint(v, rgb(r + field::ColorOfFormat2), float(intensity), Time());
            } else {
                new (out + k) ColoredDataPoint(v, rgb(r + field::ColorOfFormat3), float(intensity),
                                               Time(load<double>(r + field::GpsTime), m_seconds, true));
            }
        }
    }

private:
    /// The colour of 16-bit channels, opaque: as QColor::fromRgba64, inline.
    static QColor rgb(const uchar* at)
    {
        return QColor(QColor::Rgb, 0xFFFF, load<quint16>(at), load<quint16>(at + 2), load<quint16>(at + 4));
    }

    const double m_scale[3];
    const double m_offset[3];
    const Unit<TimeDimension>* const m_seconds;
    const IntensityRamp& m_ramp;
};

/// The storage of the point list of a file, made for the number of points the
/// file holds and filled in place, a block of points at a time, without the
/// checks of an append; the points made so far are handed over as the list.
class PointStore
{
public:
    using DataPointer = QArrayDataPointer<ColoredDataPoint>;

    explicit PointStore(qsizetype capacity) : m_data(QTypedArrayData<ColoredDataPoint>::allocate(capacity))
    {
        if (capacity > 0 && !m_data.data())
            qBadAlloc();
    }

    /// Where the next points are constructed; `added` counts them in.
    ColoredDataPoint* end() { return m_data.data() + m_data.size; }
    void added(qsizetype count) { m_data.size += count; }
    qsizetype size() const { return m_data.size; }

    QList<ColoredDataPoint> take() { return QList<ColoredDataPoint>(std::exchange(m_data, DataPointer())); }

private:
    DataPointer m_data;
};

/// The records of a block: a power of two up to the progress step, about
/// 1 MiB at most, so every progress step falls on the start of a block.
quint64 blockRecordsOf(quint64 stride)
{
    constexpr quint64 BlockBytes = quint64(1) << 20;
    quint64 blockRecords = ProgressStep;
    while (blockRecords > 1 && blockRecords * stride > BlockBytes)
        blockRecords /= 2;
    return blockRecords;
}

/// Hands each block of points to a sink as soon as it is made, in room for
/// one block that it reuses: the points are never all kept.
class PointHandout
{
public:
    PointHandout(const LasLoader::BlockSink& sink, quint64 total, quint64 stride)
        : m_sink(sink), m_total(total),
          m_room(std::size_t(std::min(blockRecordsOf(stride), std::max<quint64>(total, 1))))
    {
    }

    ColoredDataPoint* end() { return reinterpret_cast<ColoredDataPoint*>(m_room.data()); }
    void added(qsizetype count)
    {
        ColoredDataPoint* const points = end();
        m_sink(points, std::size_t(count), m_total);
        std::destroy_n(points, count);
        m_size += count;
    }
    qsizetype size() const { return m_size; }

private:
    using Room = std::aligned_storage_t<sizeof(ColoredDataPoint), alignof(ColoredDataPoint)>;

    const LasLoader::BlockSink& m_sink;
    const quint64 m_total;
    std::vector<Room> m_room;
    qsizetype m_size = 0;
};

/// Reads `count` records of `Format`, `stride` bytes apart, from the file's
/// current position into `points`, a block at a time, with progress and its
/// debug line before records 0, 65536, ... False when the file ends early.
template <int Format, typename Points>
bool readRecords(QFile& file, const LasHeader& header, quint64 count, quint64 stride, Points& points,
                 const TaskInfoPtr& info)
{
    const quint64 blockRecords = blockRecordsOf(stride);
    std::vector<uchar> block(std::size_t(std::min(blockRecords, std::max<quint64>(count, 1)) * stride));
    const RecordDecoder<Format> decoder(header);
    for (quint64 i = 0; i < count; i += blockRecords) {
        if (isProgressStep(i)) {
            qCDebug(sceneDataLog) << i << "/" << count;
            reportProgress(info, i, count);
        }
        const quint64 records = std::min(blockRecords, count - i);
        const qint64 bytes = qint64(records * stride);
        if (file.read(reinterpret_cast<char*>(block.data()), bytes) != bytes)
            return false;
        decoder.decode(block.data(), std::size_t(records), std::size_t(stride), points.end());
        points.added(qsizetype(records));
    }
    return true;
}

/// The range of a cloud's coordinates on each axis, and how many points it
/// holds, gathered a point at a time.
struct Extent
{
    double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max()};
    double high[3] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                      std::numeric_limits<double>::lowest()};
    bool notANumber[3] = {false, false, false};
    bool infinite = false;
    quint64 count = 0;

    void add(const QVector3D& position)
    {
        ++count;
        for (int axis = 0; axis < 3; ++axis) {
            const double c = position[axis];
            if (std::isnan(c)) {
                notANumber[axis] = true;
            } else if (std::isinf(c)) {
                infinite = true;
            } else {
                low[axis] = std::min(low[axis], c);
                high[axis] = std::max(high[axis], c);
            }
        }
    }
};

/// How the points' coordinates are stored: the offset of each axis, and the
/// lowest and highest stored value of each (for the header's bounds).
struct Quantisation
{
    double offset[3] = {0.0, 0.0, 0.0};
    qint32 lowest[3] = {0, 0, 0};
    qint32 highest[3] = {0, 0, 0};

    /// The stored value of a coordinate on an axis: millimetres from the
    /// axis' offset rounded to the nearest (halves away from zero); 0 for a
    /// coordinate that is not a number. Within the range of the record field
    /// once `plan` succeeded.
    qint32 store(float coordinate, int axis) const
    {
        return truncateClamped<qint32>(steps(double(coordinate), offset[axis]));
    }

    /// Chooses the offsets for points of the given extent: per axis 0 when
    /// the axis' range fits around it, else the whole metre nearest the
    /// middle of the range. False when even that cannot hold the range (or a
    /// coordinate is infinite).
    bool plan(const Extent& extent)
    {
        if (extent.infinite)
            return false;
        for (int axis = 0; axis < 3; ++axis) {
            const double low = extent.low[axis];
            const double high = extent.high[axis];
            if (low > high) // no number on this axis
                continue;
            if (!fitsAround(low, high, 0.0)) {
                offset[axis] = std::round(low / 2 + high / 2);
                if (!fitsAround(low, high, offset[axis]))
                    return false;
            }
            // Rounding is monotonic, so the extremes of the stored values are
            // those of the extreme coordinates.
            lowest[axis] = store(float(low), axis);
            highest[axis] = store(float(high), axis);
            if (extent.notANumber[axis]) {
                lowest[axis] = std::min(lowest[axis], 0);
                highest[axis] = std::max(highest[axis], 0);
            }
        }
        return true;
    }

    /// The value a reader gives a stored value.
    double value(qint32 stored, int axis) const { return stored * LasHeader::ScaleFactorMm + offset[axis]; }

private:
    /// A coordinate in whole steps of the scale from the offset, nearest first.
    static double steps(double coordinate, double offset)
    {
        return std::round((coordinate - offset) / LasHeader::ScaleFactorMm);
    }

    static bool fitsAround(double low, double high, double offset)
    {
        constexpr double lowest = double(std::numeric_limits<qint32>::min());
        constexpr double highest = double(std::numeric_limits<qint32>::max());
        return steps(low, offset) >= lowest && steps(high, offset) <= highest;
    }
};

template <typename Record>
Record toRecord(const ColoredDataPoint& p, const Quantisation& q)
{
    Record r;
    r.x = q.store(p.v().x(), 0);
    r.y = q.store(p.v().y(), 1);
    r.z = q.store(p.v().z(), 2);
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

/// Writes the records of the points that `points` hands to the file, a
/// block at a time, with progress and its debug line before points 1,
/// 65537, ... False, with why in `error`, when the points could not be
/// handed, the file refused a write, or the points were not the `count` of
/// the first pass.
template <typename Record>
bool writeRecords(WholeFileWriter& file, const LasLoader::PointReplay& points, const Quantisation& q, quint64 count,
                  const TaskInfoPtr& info, QString* error)
{
    QByteArray block(qsizetype(ProgressStep * Record::Size), Qt::Uninitialized);
    quint64 filled = 0;
    quint64 i = 0;
    bool written = true;
    const auto flush = [&] {
        written = written && file.write(block.constData(), qint64(filled)) == qint64(filled);
        filled = 0;
    };
    const bool handed = points(
        [&](const ColoredDataPoint& point) {
            if (i < count) {
                if (isProgressStep(i)) {
                    qCDebug(sceneDataLog) << i + 1 << "/" << count;
                    reportProgress(info, i + 1, count);
                }
                writePoint(toRecord<Record>(point, q), block, filled);
                if (filled == quint64(block.size()))
                    flush();
            }
            ++i;
        },
        error);
    flush();
    if (!handed)
        return false;
    if (!written) {
        *error = file.errorString();
        return false;
    }
    if (i != count) {
        *error = LasLoader::tr("its points changed while they were written");
        return false;
    }
    return true;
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

namespace {

/// Reads the LAS file at `path` as `LasLoader::decode` says, into the points
/// that `makePoints(count, stride)` makes for its `count` records, `stride`
/// bytes apart (a `PointStore` or a `PointHandout`); `takePoints` takes them
/// once the whole file was read. True then.
template <typename MakePoints, typename TakePoints>
bool decodeFile(const QString& path, const QSharedPointer<TaskInfo>& info, MakePoints makePoints, TakePoints takePoints)
{
    // One pass over the file: the header, then the records a block at a time.
    // A file of any size is read, as far as its header announces and its
    // size holds.
    QFile file;
    QString refusal;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max(), &refusal)) {
        qCWarning(sceneDataLog).noquote() << "Could not open LAS file:" << refusal;
        reportFailure(info, QFileInfo::exists(path) ? refusal : LasLoader::tr("Could not open file %1").arg(path));
        return false;
    }
    const quint64 length = quint64(file.size());

    quint64 offset = 0;
    const LasHeader header = LasLoader::decodeHeader(file.read(LasHeader::HeaderSize), offset);
    if (length < UsedHeaderBytes) {
        reportFailure(info, LasLoader::tr("Could not read LAS file header"));
        return false;
    }
    const int size = recordSize(header.pointDataRecordFormat);
    if (size == 0) {
        qCWarning(sceneDataLog) << "Point record format" << header.pointDataRecordFormat << "not supported:" << path;
        reportFailure(info, LasLoader::tr("Point record format not supported"));
        return false;
    }
    // Positions are the records' values times the scale factors plus the offsets.
    const double placement[] = {header.xScaleFactor, header.yScaleFactor, header.zScaleFactor,
                                header.xOffset,      header.yOffset,      header.zOffset};
    if (!std::all_of(std::begin(placement), std::end(placement), [](double v) { return std::isfinite(v); })) {
        qCWarning(sceneDataLog) << path << "has a scale factor or offset that is not a finite number";
        reportFailure(info, LasLoader::tr("LAS file %1 has a scale factor or offset that is not a number").arg(path));
        return false;
    }
    // Other writers may add bytes to every record; the record length says how many.
    const quint64 stride = std::max<quint64>(size, header.pointDataRecordLength);
    const quint64 count = pointCount(header);
    // The points follow the header (and its variable-length records), never
    // start inside it; with no points the offset is never used.
    const quint64 headerEnd = std::max<quint64>(UsedHeaderBytes, header.headerSize);
    if (count > 0 && header.offsetToPointData < headerEnd) {
        qCWarning(sceneDataLog) << path << "places its points at" << header.offsetToPointData
                                << "inside its header of" << headerEnd << "bytes";
        reportFailure(info, LasLoader::tr("LAS file %1 places its points inside its header").arg(path));
        return false;
    }
    const quint64 available = header.offsetToPointData <= length ? (length - header.offsetToPointData) / stride : 0;
    if (count > available) {
        qCWarning(sceneDataLog) << path << "announces" << count << "points but holds" << available;
        reportFailure(info, LasLoader::tr("LAS file %1 is truncated").arg(path));
        return false;
    }

    auto points = makePoints(count, stride);
    // With no points the offset may lie anywhere: nothing is read there.
    bool complete = count == 0 || file.seek(qint64(header.offsetToPointData));
    if (complete && count > 0) {
        switch (header.pointDataRecordFormat) {
        case LasHeader::PointDataRecordFormat1:
            complete = readRecords<LasHeader::PointDataRecordFormat1>(file, header, count, stride, points, info);
            break;
        case LasHeader::PointDataRecordFormat2:
            complete = readRecords<LasHeader::PointDataRecordFormat2>(file, header, count, stride, points, info);
            break;
        default:
            complete = readRecords<LasHeader::PointDataRecordFormat3>(file, header, count, stride, points, info);
            break;
        }
    }
    if (!complete) {
        // The file became shorter while it was read.
        qCWarning(sceneDataLog) << path << "ended after" << points.size() << "of" << count << "points";
        reportFailure(info, LasLoader::tr("LAS file %1 is truncated").arg(path));
        return false;
    }
    reportProgress(info, count, count);
    reportSuccess(info);
    qCDebug(sceneDataLog) << "Read" << points.size() << "points from" << path;
    takePoints(points);
    return true;
}

} // namespace

QList<ColoredDataPoint> LasLoader::decode(const QString& path, QSharedPointer<TaskInfo> info)
{
    QList<ColoredDataPoint> read;
    decodeFile(
        path, info, [](quint64 count, quint64) { return PointStore{qsizetype(count)}; },
        [&read](PointStore& points) { read = points.take(); });
    return read;
}

bool LasLoader::decode(const QString& path, QSharedPointer<TaskInfo> info, const BlockSink& sink)
{
    return decodeFile(
        path, info, [&sink](quint64 count, quint64 stride) { return PointHandout(sink, count, stride); },
        [](PointHandout&) {});
}

bool LasLoader::encode(const QString& path, const QList<ColoredDataPoint>& points, int format,
                       QSharedPointer<TaskInfo> info)
{
    return encodeFrom(
        path,
        [&points](const PointVisitor& visit, QString*) {
            for (const ColoredDataPoint& point : points)
                visit(point);
            return true;
        },
        format, info);
}

bool LasLoader::encodeFrom(const QString& path, const PointReplay& points, int format, QSharedPointer<TaskInfo> info)
{
    // Checked before the file is touched, so a bad call never empties a file.
    const int size = recordSize(format);
    if (size == 0) {
        reportFailure(info, tr("Point record format not supported"));
        return false;
    }
    // The first pass gives the header: how many points, and their bounds.
    Extent extent;
    QString reason;
    if (!points([&extent](const ColoredDataPoint& point) { extent.add(point.v()); }, &reason)) {
        reportFailure(info, tr("Could not write file %1: %2").arg(path, reason));
        return false;
    }
    Quantisation quantisation;
    if (!quantisation.plan(extent)) {
        qCWarning(sceneDataLog) << "Point coordinates out of the range of a LAS file, not written:" << path;
        reportFailure(info, tr("Point coordinates span more than a LAS file can hold"));
        return false;
    }

    const quint64 n = extent.count;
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
    header.xOffset = quantisation.offset[0];
    header.yOffset = quantisation.offset[1];
    header.zOffset = quantisation.offset[2];
    if (n > 0) {
        // The bounds of the stored values, as readers compute them.
        header.minX = quantisation.value(quantisation.lowest[0], 0);
        header.maxX = quantisation.value(quantisation.highest[0], 0);
        header.minY = quantisation.value(quantisation.lowest[1], 1);
        header.maxY = quantisation.value(quantisation.highest[1], 1);
        header.minZ = quantisation.value(quantisation.lowest[2], 2);
        header.maxZ = quantisation.value(quantisation.highest[2], 2);
    }
    QByteArray head(qsizetype(LasHeader::HeaderSize), Qt::Uninitialized);
    quint64 offset = 0;
    header.write(head, offset);

    WholeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFailure(info, tr("Could not open file %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The second pass writes the records, a block at a time.
    bool written = file.write(head) == head.size();
    if (!written) {
        reason = file.errorString();
    } else {
        switch (format) {
        case LasHeader::PointDataRecordFormat1:
            written = writeRecords<LasPointV1>(file, points, quantisation, n, info, &reason);
            break;
        case LasHeader::PointDataRecordFormat2:
            written = writeRecords<LasPointV2>(file, points, quantisation, n, info, &reason);
            break;
        default:
            written = writeRecords<LasPointV3>(file, points, quantisation, n, info, &reason);
            break;
        }
    }
    if (written && !file.commit()) {
        reason = file.errorString();
        written = false;
    }
    if (!written) {
        file.cancel();
        reportFailure(info, tr("Could not write file %1: %2").arg(path, reason));
        return false;
    }
    reportProgress(info, n, n);
    reportSuccess(info);
    return true;
}

} // namespace korv
