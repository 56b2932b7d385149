#pragma once

#include <scenedata/Point.h>
#include <scenedata/scenedata_export.h>

#include <tasks/TaskInfo.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <limits>

namespace korv {

/// The LAS 1.4 public header block (375 bytes, little-endian), one member per
/// field in file order. A default header is that of an empty LAS 1.4 file of
/// point format 3 with millimetre scale factors and bounds that contain
/// nothing (maxima at the lowest finite double, minima at the largest).
struct SCENEDATA_EXPORT LasHeader
{
    static constexpr int FileSignatureSize = 4;
    static constexpr int ProjectId4Size = 8;
    static constexpr int SystemIdentifierSize = 32;
    static constexpr int GeneratingSoftwareSize = 32;
    static constexpr int LegacyNumberOfPointsByReturnSize = 5;
    static constexpr int NumberOfPointsByReturnSize = 15;
    static constexpr int HeaderSize = 375;
    static constexpr int OffsetToPointData = 375;
    static constexpr int OffsetToNumberOfPointsRecord = 247;
    static constexpr int PointDataRecordFormat1 = 1;
    static constexpr int PointDataRecordFormat1Size = 28;
    static constexpr int PointDataRecordFormat2 = 2;
    static constexpr int PointDataRecordFormat2Size = 26;
    static constexpr int PointDataRecordFormat3 = 3;
    static constexpr int PointDataRecordFormat3Size = 34;
    static constexpr double ScaleFactorMm = 0.001;

    char fileSignature[FileSignatureSize] = {'L', 'A', 'S', 'F'};
    quint16 fileSourceId = 0;
    quint16 globalEncoding = 0;
    quint32 projectId1 = 0;
    quint16 projectId2 = 0;
    quint16 projectId3 = 0;
    quint8 projectId4[ProjectId4Size] = {};
    quint8 versionMajor = 1;
    quint8 versionMinor = 4;
    char systemIdentifier[SystemIdentifierSize] = {};
    char generatingSoftware[GeneratingSoftwareSize] = {};
    quint16 fileCreationDayOfYear = 1;
    quint16 fileCreationYear = 1970;
    quint16 headerSize = HeaderSize;
    quint32 offsetToPointData = OffsetToPointData;
    quint32 numberOfVariableLengthRecords = 0;
    quint8 pointDataRecordFormat = PointDataRecordFormat3;
    quint16 pointDataRecordLength = PointDataRecordFormat3Size;
    quint32 legacyNumberOfPointRecords = 0;
    quint32 legacyNumberOfPointsByReturn[LegacyNumberOfPointsByReturnSize] = {};
    double xScaleFactor = ScaleFactorMm;
    double yScaleFactor = ScaleFactorMm;
    double zScaleFactor = ScaleFactorMm;
    double xOffset = 0.0;
    double yOffset = 0.0;
    double zOffset = 0.0;
    double maxX = std::numeric_limits<double>::lowest();
    double minX = std::numeric_limits<double>::max();
    double maxY = std::numeric_limits<double>::lowest();
    double minY = std::numeric_limits<double>::max();
    double maxZ = std::numeric_limits<double>::lowest();
    double minZ = std::numeric_limits<double>::max();
    quint64 startOfWaveformDataPacketRecord = 0;
    quint64 startOfFirstExtendedVariableLengthRecord = 0;
    quint32 numberOfExtendedVariableLengthRecords = 0;
    quint64 numberOfPointRecords = 0;
    quint64 numberOfPointsByReturn[NumberOfPointsByReturnSize] = {};

    /// Fills the members from the bytes at `offset`, field by field in file
    /// order, advancing `offset` by 375. Never reads past the end of `data`:
    /// when the bytes end early it stops there, leaves the remaining members
    /// as they were and answers false.
    bool read(const QByteArray& data, quint64& offset);
    /// Stores the members at `offset` in file order, advancing it by 375.
    /// `data` must already be long enough; otherwise nothing past its end is
    /// written and the answer is false.
    bool write(QByteArray& data, quint64& offset) const;
};

/// The fields that open every point record of formats 0 to 3, in file order.
struct SCENEDATA_EXPORT LasPointCore
{
    qint32 x = 0;
    qint32 y = 0;
    qint32 z = 0;
    quint16 intensity = 0;
    quint8 returnFlags = 0; ///< return number, number of returns, scan direction, edge of flight line
    quint8 classification = 0;
    qint8 scanAngleRank = 0;
    quint8 userData = 0;
    quint16 pointSourceId = 0;
};

/// A point record of format 1 (28 bytes): the core fields and the GPS time.
struct SCENEDATA_EXPORT LasPointV1 : LasPointCore
{
    static constexpr int Size = LasHeader::PointDataRecordFormat1Size;

    double gpsTime = 0.0;

    /// As `LasHeader::read`, for the record's bytes; when fewer are left
    /// nothing is read and the answer is false.
    bool read(const QByteArray& data, quint64& offset);
    /// As `LasHeader::write`, for the record's bytes.
    bool write(QByteArray& data, quint64& offset) const;
};

/// A point record of format 2 (26 bytes): the core fields and a colour.
struct SCENEDATA_EXPORT LasPointV2 : LasPointCore
{
    static constexpr int Size = LasHeader::PointDataRecordFormat2Size;

    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;

    bool read(const QByteArray& data, quint64& offset);
    bool write(QByteArray& data, quint64& offset) const;
};

/// A point record of format 3 (34 bytes): the fields of format 1 and a colour.
struct SCENEDATA_EXPORT LasPointV3 : LasPointV1
{
    static constexpr int Size = LasHeader::PointDataRecordFormat3Size;

    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;

    bool read(const QByteArray& data, quint64& offset);
    bool write(QByteArray& data, quint64& offset) const;
};

/// Reads and writes point clouds as LAS files (point formats 1, 2 and 3).
///
/// Reading (`decode`) goes once over the file, a block of records at a time,
/// and answers its points in file order: position = record value × scale
/// factor + offset of the header (in double precision, stored as float);
/// colour from the record (formats 2 and 3) or a hue ramp of the intensity
/// (format 1: hue 240 − intensity / 110, not below 0, so 0 is blue and 26400
/// and up red); recording time = GPS time in seconds (formats 1 and 3; a
/// default time for format 2). Records are stepped by the header's record
/// length when it is at least the format's own size, so files with extra bytes
/// per point read right. The point count is the legacy 32-bit one, or, in a
/// LAS 1.4 header whose legacy count is 0, the 64-bit one. The task fails, and
/// the answer is empty, when the file cannot be opened ("Could not open file
/// %1"), is not a regular file (a named pipe or a device is refused without
/// being opened, with `RegularFile`'s text), is shorter than the header fields it needs ("Could not read LAS file
/// header"), has a format other than 1-3 ("Point record format not
/// supported"), has a scale factor or offset that is not a finite number
/// ("LAS file %1 has a scale factor or offset that is not a number"), places
/// its points inside its header (before the header's size or 227 bytes,
/// "LAS file %1 places its points inside its header") or holds fewer records
/// than its header announces ("LAS file %1 is truncated"); nothing is
/// reserved beyond what the file can hold.
///
/// Writing (`encode`) writes LAS 1.4 with millimetre scale factors and no
/// variable-length records, whole or not at all. Positions are stored as
/// 32-bit integers of millimetres, rounded to the nearest (so a coordinate
/// reads back within half a millimetre of the one written), relative to the
/// header's offset of their axis: 0 whenever the axis' range fits around it
/// (so the files of a local scene keep offsets 0), else the whole metre
/// nearest the middle of the range. The header's bounds are those of the
/// stored values (value × scale + offset), so every stored point lies within
/// them. A coordinate that is not a number is stored as 0 (the offset). The
/// format, and that the coordinates fit (no axis spans more than about 4294
/// km, none is infinite), are checked before anything is opened ("Point
/// record format not supported", "Point coordinates span more than a LAS file
/// can hold"); a file that cannot be opened ("Could not open file %1: %2") or
/// written completely ("Could not write file %1: %2", %2 the system's reason)
/// fails the task; every failure leaves any earlier file as it was.
///
/// Progress goes to the task once per 65536 points and at the end; neither
/// operation starts the task or looks at abort requests, and a null task is
/// accepted. Both are stateless and may run on any thread. Log category
/// "scenedata.default".
class SCENEDATA_EXPORT LasLoader
{
    Q_DECLARE_TR_FUNCTIONS(korv::LasLoader)

public:
    LasLoader() = delete;

    static QList<ColoredDataPoint> decode(const QString& path, QSharedPointer<TaskInfo> info);
    /// Takes one block of points as it is read: `count` points at `points`
    /// (valid during the call only) of the `total` that the file holds.
    using BlockSink = std::function<void(const ColoredDataPoint* points, std::size_t count, quint64 total)>;
    /// As `decode`, each block of points handed to `sink` in file order as
    /// soon as it is read, and none kept: a caller that keeps the points in
    /// a smaller form of its own never holds the file's cloud twice. True
    /// when the whole file was read; on a failure (the same checks and texts
    /// as `decode`, most before any point is handed) the points handed so far
    /// are not the file's cloud.
    static bool decode(const QString& path, QSharedPointer<TaskInfo> info, const BlockSink& sink);
    /// Reads the header at `offset` (advancing it) and logs its fields at
    /// debug level; logs the warning "Could not read LAS file header" when the
    /// bytes end early and answers the header as far as it was read.
    static LasHeader decodeHeader(const QByteArray& data, quint64& offset);
    static bool encode(const QString& path, const QList<ColoredDataPoint>& points, int format,
                       QSharedPointer<TaskInfo> info);

    /// Takes one point of a cloud.
    using PointVisitor = std::function<void(const ColoredDataPoint& point)>;
    /// Hands every point of a cloud to `visit`, in order; false, with why in
    /// `error`, when it could not hand them all.
    using PointReplay = std::function<bool(const PointVisitor& visit, QString* error)>;
    /// As `encode` of a list, the points that `points` hands. They are asked
    /// for twice, for the header (their count and bounds) and then for the
    /// records, which go to the file a block at a time, so no more than a
    /// block of them is held here. Points that cannot be handed, or differ
    /// in number the second time, fail the task ("Could not write file %1:
    /// %2") and leave any earlier file as it was.
    static bool encodeFrom(const QString& path, const PointReplay& points, int format, QSharedPointer<TaskInfo> info);
};

} // namespace korv
