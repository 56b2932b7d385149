#include "FilteredPointCloudExporter.h"

#include <scenedata/Filtering.h>
#include <scenedata/LasLoader.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/TaskReporting.h>
#include <scenedata/TrajectoryData.h>

#include <QDir>
#include <QTemporaryFile>

#include <cstring>

namespace korv {

using detail::setMetric;

namespace {

/// The kept points on their way to the LAS file, in a temporary file of
/// their own in the folder of the file written (unnamed where the file
/// system allows it, so nothing of it outlives the export): what the file
/// needs of each point (position, intensity, recording time), a block at a
/// time. The points of the file being read count only once it was read
/// whole (`keepFile`); `dropFile` takes them back.
class KeptPoints
{
public:
    explicit KeptPoints(const QString& lasPath)
        : m_file(QDir(QFileInfo(lasPath).absolutePath()).filePath(QStringLiteral(".kept-points-XXXXXX")))
    {
        m_opened = m_usable = m_file.open();
        if (!m_opened)
            m_error = m_file.errorString();
    }

    /// Whether the temporary file was made; `error` says why not.
    bool opened() const { return m_opened; }
    const QString& error() const { return m_error; }
    /// The points kept, those of the files read whole (counted also when
    /// they cannot be set aside).
    quint64 count() const { return m_kept; }

    void add(const ColoredDataPoint& point)
    {
        ++m_added;
        if (!m_usable)
            return;
        const QVector3D& v = point.v();
        const Record record{{v.x(), v.y(), v.z()}, point.intensity(), point.timeRecorded().value(sec)};
        m_block.append(reinterpret_cast<const char*>(&record), sizeof(Record));
        if (m_block.size() >= BlockBytes)
            flush();
    }

    void keepFile() { m_kept = m_added; }

    void dropFile()
    {
        m_added = m_kept;
        if (!m_usable)
            return;
        if (m_kept >= m_written) {
            m_block.truncate(qsizetype((m_kept - m_written) * sizeof(Record)));
            return;
        }
        m_block.clear();
        m_written = m_kept;
        if (!(m_file.resize(qint64(m_kept * sizeof(Record))) && m_file.seek(m_file.size())))
            fail();
    }

    /// Hands the kept points, in the order kept.
    bool replay(const LasLoader::PointVisitor& visit, QString* error)
    {
        if (m_usable)
            flush();
        if (!m_usable || !m_file.seek(0)) {
            *error = m_error.isEmpty() ? m_file.errorString() : m_error;
            return false;
        }
        QByteArray block(BlockBytes, Qt::Uninitialized);
        for (quint64 left = m_kept; left > 0;) {
            const qint64 wanted = qint64(std::min<quint64>(left, BlockBytes / sizeof(Record)) * sizeof(Record));
            if (m_file.read(block.data(), wanted) != wanted) {
                *error = m_file.errorString();
                return false;
            }
            for (qint64 at = 0; at < wanted; at += qint64(sizeof(Record))) {
                Record record;
                std::memcpy(&record, block.constData() + at, sizeof(Record));
                visit(ColoredDataPoint(QVector3D(record.position[0], record.position[1], record.position[2]),
                                       QColor(), record.intensity, Time(record.seconds, sec, true)));
            }
            left -= quint64(wanted) / sizeof(Record);
        }
        return true;
    }

private:
    struct Record
    {
        float position[3];
        float intensity;
        double seconds;
    };
    static constexpr qsizetype BlockBytes = qsizetype(detail::ProgressStep * sizeof(Record));

    void flush()
    {
        if (m_file.write(m_block) != m_block.size())
            fail();
        m_written += quint64(m_block.size()) / sizeof(Record);
        m_block.clear();
    }

    void fail()
    {
        m_usable = false;
        if (m_error.isEmpty())
            m_error = m_file.errorString();
    }

    QTemporaryFile m_file;
    bool m_opened = false;
    bool m_usable = false; ///< opened, and every write succeeded
    QString m_error;
    QByteArray m_block;
    quint64 m_added = 0;   ///< records added, of the files read whole and the one being read
    quint64 m_kept = 0;    ///< records of the files read whole
    quint64 m_written = 0; ///< records in the file (while usable, m_added less those in the block)
};

} // namespace

bool FilteredPointCloudExporter::filterAndSaveLasFiles(const QList<MapExportInfo>& files, const QString& lasPath,
                                                       const KeepFunction& keep, QSharedPointer<TaskInfo> info)
{
    const TaskInfoPtr saving = detail::addSubTask(info, tr("Saving files"));
    QList<TaskInfoPtr> loading;
    loading.reserve(files.size());
    for (const MapExportInfo& file : files) {
        loading.append(
            detail::addSubTask(info, tr("Loading and filtering file") + QLatin1Char(' ') + file.fileInfo.absoluteFilePath()));
        // A file that does not read is skipped: its step shows why, the
        // export goes on with the others.
        if (loading.last())
            loading.last()->setIgnoreErrors(true);
    }

    // Each point is tested as it is read and, when kept, goes on its way to
    // the file: no cloud is held whole.
    KeptPoints exported(lasPath);
    quint64 pointsBefore = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const MapExportInfo& file = files.at(i);
        const TaskInfoPtr& task = loading.at(i);
        const QString index = QString::number(i);
        detail::reportStart(task);
        setMetric(info, QStringLiteral("dataHasTimeInfo") + index, file.dataHasTimeInfo);

        quint64 read = 0;
        // Only a LAS file's points can carry their recording times (point
        // formats 1 and 3; format 2 reads without): a PCD file of x, y, z and
        // a colour has none, and is never tested by time.
        const auto take = [&](ColoredDataPoint& point, bool mayHaveTimes) {
            ++read;
            if (!keep || keep(point, mayHaveTimes && point.timeRecorded().isValid()))
                exported.add(point);
        };
        bool whole = false;
        const QString suffix = file.fileInfo.suffix().toLower();
        if (suffix == QLatin1String("pcd")) {
            whole = PcdLoader::decode(file.fileInfo.absoluteFilePath(), task, &Filtering::filterPointCloudAroundOrigin,
                                      TrajectoryData::MaplabRotationPoints,
                                      [&take](ColoredDataPoint& point) { take(point, false); });
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("pcd"));
        } else if (suffix == QLatin1String("las")) {
            const bool mayHaveTimes = file.dataHasTimeInfo;
            const auto takeBlock = [&take, mayHaveTimes](const ColoredDataPoint* points, std::size_t count, quint64) {
                for (std::size_t p = 0; p < count; ++p) {
                    ColoredDataPoint point = points[p];
                    take(point, mayHaveTimes);
                }
            };
            whole = LasLoader::decode(file.fileInfo.absoluteFilePath(), task, takeBlock);
            setMetric(info, QStringLiteral("dataType") + index, QStringLiteral("las"));
        }
        // A file that failed part way contributes nothing.
        if (whole) {
            exported.keepFile();
            pointsBefore += read;
        } else {
            exported.dropFile();
        }

        if (detail::isAbortRequested(info))
            return false;
    }
    setMetric(info, QStringLiteral("numPointsBefore"), pointsBefore);
    setMetric(info, QStringLiteral("numPointsAfter"), qint64(exported.count()));

    if (exported.count() == 0) {
        detail::reportFailure(info, pointsBefore == 0 ? tr("The flight's point clouds hold no point to export")
                                                      : tr("No point is inside the chosen time and height"));
        return false;
    }
    detail::reportStart(saving);
    bool written = false;
    if (exported.opened()) {
        const auto replay = [&exported](const LasLoader::PointVisitor& visit, QString* error) {
            return exported.replay(visit, error);
        };
        written = LasLoader::encodeFrom(lasPath, replay, LasHeader::PointDataRecordFormat1, saving);
    } else {
        // The points could not be set aside beside the file: the file cannot
        // be written there either.
        detail::reportFailure(saving, LasLoader::tr("Could not open file %1: %2").arg(lasPath, exported.error()));
    }
    detail::reportResult(saving, written, QString());
    // A file that could not be written fails with the writer's reason.
    detail::reportResult(info, written, saving ? saving->firstMessage() : QString());
    return written;
}

} // namespace korv
