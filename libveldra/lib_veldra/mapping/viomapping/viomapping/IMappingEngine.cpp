/*
 * Holds what concrete mapping engines share: timing constants, the front-end log, a console
 * progress bar and the writers of the two CSV inputs. Log text reaches the same FrontendLog object
 * on two paths, as whole messages or through the buffered m_logStream, so the stream has to be
 * flushed before the log is closed. Both CSV writers hand a line-producing lambda to
 * writeVioTextFile, which handles the folder, an existing file and the commit, and then turn its
 * outcome into an error text and a bool.
 */
#include "viomapping/IMappingEngine.h"

#include "viomapping/FrontendLog_p.h"
#include "viomapping/ImuFunctions.h"
#include "viomapping/Logging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/WholeFileWriter.h>
#include <tasks/TaskInfo.h>

#include <QDebug>
#include <QFile>

#include <cstdio>
#include <functional>

namespace korv {

Q_LOGGING_CATEGORY(vioMappingLog, "viomapping.default")
Q_LOGGING_CATEGORY(vioMappingDockerLog, "viomapping.docker")
Q_LOGGING_CATEGORY(vioMappingWsl2Log, "viomapping.wsl2")

const quint16 IMappingEngine::s_imuFilterSize = 20;
const Time IMappingEngine::s_camRollingShutterDuration(16.75, msec, true);
const Time IMappingEngine::s_camMaxDtFramesAllowed(17, msec, true);

IMappingEngine::IMappingEngine(bool printProgress, QObject* parent)
    : QObject(parent), m_printProgress(printProgress), m_log(std::make_unique<detail::FrontendLog>())
{
    m_logStream.setDevice(m_log.get());
}

IMappingEngine::~IMappingEngine()
{
    // Replacing the device makes QTextStream flush, so buffered text still reaches m_log while it
    // is alive, and the stream no longer points at it afterwards.
    m_logStream.setDevice(nullptr);
}

QString IMappingEngine::refusal() const { return m_refusal; }
void IMappingEngine::setRefusal(const QString& text) { m_refusal = text; }

QString IMappingEngine::imuFileName() { return QStringLiteral("imu0.csv"); }
QString IMappingEngine::cameraFileName() { return QStringLiteral("camera0.csv"); }
QString IMappingEngine::cameraFolderName() { return QStringLiteral("camera"); }
QString IMappingEngine::logFileName() { return QStringLiteral("frontend.log"); }

void IMappingEngine::initLogging(const QDir& vioFolder)
{
    const QString path = vioFolder.filePath(logFileName());
    if (!m_log->openFile(path))
        qWarning().noquote() << "Opening log file" << path << "failed.";
}

void IMappingEngine::log(const QString& message)
{
    qInfo().noquote() << message;
    m_log->writeLine(message);
}

void IMappingEngine::log(const QString& message, QTextStream& stream)
{
    // Qt::endl also flushes the stream, so each message reaches the device at once instead of
    // waiting in the buffer.
    stream << message << Qt::endl;
}

QTextStream& IMappingEngine::logTextStream() { return m_logStream; }

void IMappingEngine::cleanUpResources()
{
    // The stream has its own buffer, and text still in it would miss the file if the file were
    // closed first.
    m_logStream.flush();
    m_log->closeFile();
}

void IMappingEngine::printProgress(QString title, quint64 done, quint64 total) const
{
    if (!m_printProgress || total == 0)
        return;
    const double ratio = static_cast<double>(done) / static_cast<double>(total);
    // Number of filled cells out of 50. For done 30 and total 120 the ratio is 0.25 and n is 12:
    // twelve '=', one '>' and 37 blanks. When done equals total, n is 50, so the bar is full and
    // has no '>'.
    const auto n = static_cast<qint64>(ratio * 50);
    QString bar;
    bar.reserve(50);
    for (qint64 i = 0; i < 50; ++i)
        bar += i < n ? QLatin1Char('=') : (i == n ? QLatin1Char('>') : QLatin1Char(' '));
    // The carriage return sends the cursor back so that the next call overwrites this line, and
    // the blanks before it cover leftovers of a longer percentage.
    const QString line = title + QStringLiteral(" [") + bar + QStringLiteral("] ")
        + QString::number(ratio * 100, 'f', 1) + QStringLiteral(" %   \r");
    std::fputs(line.toLocal8Bit().constData(), stdout);
    // Without a line end, a line-buffered stdout would hold the text back.
    std::fflush(stdout);
}

namespace {

enum class WriteOutcome { Written, Kept, FolderFailed, RemoveFailed, WriteFailed };

// Writes one text file of the VIO folder whole or not at all: the lines go to
// a temporary file that replaces the old one only once everything is written.
// Why a write failed goes to `reason`.
WriteOutcome writeVioTextFile(bool overwrite, const QDir& vioFolder, const QString& name,
                              const std::function<void(QTextStream&)>& writeLines, QString& reason)
{
    if (!FilesUtils::ensureFolder(vioFolder))
        return WriteOutcome::FolderFailed;
    const QString path = vioFolder.filePath(name);
    if (QFile::exists(path)) {
        // Decided before writeLines is called, so a kept file costs no formatting and triggers no
        // progress reports.
        if (!overwrite)
            return WriteOutcome::Kept;
        if (!QFile::remove(path))
            return WriteOutcome::RemoveFailed;
    }
    WholeFileWriter file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        writeLines(stream);
        // Pushes the buffered text out first, so that the status also covers the last block.
        // commit is reached only when the stream reports no error.
        stream.flush();
        if (stream.status() == QTextStream::Ok && file.commit())
            return WriteOutcome::Written;
    }
    reason = file.errorString();
    return WriteOutcome::WriteFailed;
}

} // namespace

bool IMappingEngine::writeImuToFile(bool overwrite, const QDir& vioFolder, const QList<Imu>& samples, QString& error,
                                    QSharedPointer<TaskInfo> task)
{
    const auto total = static_cast<quint64>(samples.size());
    QString reason;
    const WriteOutcome outcome = writeVioTextFile(overwrite, vioFolder, imuFileName(), [&](QTextStream& stream) {
        if (task)
            task->setProgress(0, total);
        quint64 written = 0;
        for (const Imu& sample : samples) {
            write(sample, stream);
            // Reports once per 256 samples rather than for each line: 600 samples give 0, 256, 512
            // and finally 600.
            if (++written % 256 == 0 && task)
                task->setProgress(written, total);
        }
        if (task)
            task->setProgress(total, total);
    }, reason);
    switch (outcome) {
    // The lambda did not run, so the task has received neither progress nor a result from here.
    case WriteOutcome::Kept:
        return true;
    case WriteOutcome::Written:
        if (task)
            task->setSucceeded(QString());
        return true;
    case WriteOutcome::FolderFailed:
        error = tr("[Mapping engine error] Creating vio folder failed.\n") + vioFolder.path();
        if (task)
            task->setFailed(QStringLiteral("Error creating VIO folder"));
        return false;
    case WriteOutcome::RemoveFailed:
        error = tr("[Mapping engine error] Error while trying to remove previous ") + imuFileName()
            + tr(" file.");
        // The remove and write failures share the task text set after the switch, while a folder
        // failure sets its own and returns.
        break;
    case WriteOutcome::WriteFailed:
        error = tr("[Mapping engine error] Error while writing ") + imuFileName() + tr(" file.\n")
            + vioFolder.filePath(imuFileName()) + QStringLiteral(": ") + reason;
        break;
    }
    if (task)
        task->setFailed(QStringLiteral("Error during IMU extraction"));
    return false;
}

bool IMappingEngine::writeVideoFramesToFile(bool overwrite, const QDir& vioFolder, const QList<MaskedFrame>& frames,
                                            QString& error) const
{
    QString reason;
    const WriteOutcome outcome = writeVioTextFile(overwrite, vioFolder, cameraFileName(), [&](QTextStream& stream) {
        for (const MaskedFrame& frame : frames) {
            frame.write(540, stream);
            stream << '\n';
        }
    }, reason);
    switch (outcome) {
    case WriteOutcome::Written:
    case WriteOutcome::Kept:
        return true;
    case WriteOutcome::FolderFailed:
        error = tr("[Mapping engine error] Creating vio folder failed.\n") + vioFolder.path();
        return false;
    case WriteOutcome::RemoveFailed:
        error = tr("[Mapping engine error] Error while trying to remove previous ") + cameraFileName()
            + tr(" file.");
        return false;
    case WriteOutcome::WriteFailed:
        error = tr("[Mapping engine error] Error while writing ") + cameraFileName() + tr(" file.\n")
            + vioFolder.filePath(cameraFileName()) + QStringLiteral(": ") + reason;
        return false;
    }
    return false;
}

} // namespace korv
