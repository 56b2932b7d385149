#include <coretools/ApplicationLogging.h>

#include "coretools/Logging_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {

namespace {

struct LogState
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString path;
    /// What `create` could not do, said once the log runs.
    QString problem;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState& logState()
{
    static LogState state;
    return state;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += levelName(type);
    line += ' ';
    line += context.category ? context.category : "default";
    line += ": ";
    line += message.toUtf8();
    if (context.file && context.line > 0) {
        line += " (";
        line += context.file;
        line += ':';
        line += QByteArray::number(context.line);
        line += ')';
    }
    line += '\n';
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (state.file && state.file->isOpen()) {
        state.file->write(line);
        state.file->flush();
    }
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

/// `why` names the file.
QString logNotOpenedText(const QString& why)
{
    return ApplicationLogging::tr("The log file was not opened: %1. The log goes to the standard error output only.")
        .arg(why);
}

enum class Rotation
{
    /// The last run's log is now the previous one, or there was none.
    Done,
    /// The last run's log stays where it is: this run's follows it.
    Failed,
    /// What stands at the log's place is no regular file: it is left alone.
    Refused,
};

/// Keeps the last run's log as the previous one. Only a regular file is
/// moved, and only onto nothing or a regular file; `why` says what stood in
/// the way.
Rotation rotate(const QString& path, const QString& previous, QString* why)
{
    if (!RegularFile::checkOwn(path, std::numeric_limits<qint64>::max(), RegularFile::Links::Refused, why))
        return Rotation::Refused;
    if (!QFileInfo::exists(path))
        return Rotation::Done;
    if (!RegularFile::checkOwn(previous, std::numeric_limits<qint64>::max(), RegularFile::Links::Refused, why))
        return Rotation::Failed;
    // Replaces a regular file in one step.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(previous).constData()) != 0) {
        const int code = errno;
        *why = QStringLiteral("%1: %2").arg(previous, systemText(code));
        return Rotation::Failed;
    }
    return Rotation::Done;
}

/// Opens the log for writing: made anew (nothing may stand there), or, when
/// `append`, the regular file there, written at its end. Never through a
/// link, never a pipe or a device, never a file of another user's or one
/// that has another name as well (what is written there would land in that
/// file); opening never waits. `error` names the file.
std::unique_ptr<QFile> openOwnLog(const QString& path, bool append, QString* error)
{
    const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : O_CREAT | O_EXCL);
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        *error = code == ELOOP ? ApplicationLogging::tr("%1 is a symbolic link, not a regular file").arg(path)
                               : ApplicationLogging::tr("Cannot open %1: %2").arg(path, systemText(code));
        return nullptr;
    }
    struct stat info {};
    QString refusal;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        refusal = ApplicationLogging::tr("Cannot open %1: %2").arg(path, systemText(code));
    } else if (!S_ISREG(info.st_mode)) {
        refusal = ApplicationLogging::tr("%1 is not a regular file").arg(path);
    } else if (info.st_uid != ::geteuid()) {
        refusal = ApplicationLogging::tr("%1 belongs to another user").arg(path);
    } else if (info.st_nlink != 1) {
        refusal = ApplicationLogging::tr("%1 has other names as well").arg(path);
    }
    if (refusal.isEmpty())
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (refusal.isEmpty() && !file->open(fd, QIODevice::WriteOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
        refusal = ApplicationLogging::tr("Cannot open %1: %2").arg(path, file->errorString());
    if (!refusal.isEmpty()) {
        ::close(fd);
        *error = refusal;
        return nullptr;
    }
    return file;
}

} // namespace

QString ApplicationLogging::defaultFilterRules()
{
    return QStringLiteral("*.debug=false\n"
                          "lumerisdesk.default.debug=true\n"
                          "qml.debug=true\n"
                          "js.debug=true\n");
}

void ApplicationLogging::loadLoggingFilter()
{
    QString rules = defaultFilterRules();
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                            .filePath(QStringLiteral("logging.rules"));
    // Usually there is none. What is there is read only as a regular file: a
    // pipe in its place would hold the start for ever.
    const QFileInfo info(own);
    if (info.exists() || info.isSymLink()) {
        QByteArray text;
        QString why;
        if (RegularFile::read(own, MaxRulesFileSize, text, &why)) {
            rules += QString::fromUtf8(text);
        } else {
            qCWarning(coreToolsLog).noquote() << "The logging rules were not read:" << why;
            OwnFileNotices::tell(tr("The logging rules were not read: %1. The program logs as it does by default.")
                                     .arg(why));
        }
    }
    QLoggingCategory::setFilterRules(rules);
}

bool ApplicationLogging::create(const QString& name)
{
    const QString base = name.isEmpty() ? QStringLiteral("lumeris") : name;
    const QDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                          .filePath(QStringLiteral("logs")));
    const QString path = folder.filePath(base + QStringLiteral(".log"));
    QString problem;
    std::unique_ptr<QFile> file;
    if (!folder.mkpath(QStringLiteral("."))) {
        problem = logNotOpenedText(tr("%1: its folder cannot be made").arg(path));
    } else {
        const QString previous = folder.filePath(base + QStringLiteral(".previous.log"));
        QString why;
        const Rotation rotation = rotate(path, previous, &why);
        if (rotation == Rotation::Refused) {
            problem = logNotOpenedText(why);
        } else {
            if (rotation == Rotation::Failed)
                problem = tr("The log of the previous run was not kept: %1. This run's log follows it.").arg(why);
            QString openError;
            file = openOwnLog(path, rotation == Rotation::Failed, &openError);
            if (!file)
                problem = logNotOpenedText(openError);
        }
    }
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    const bool opened = file != nullptr;
    state.file = std::move(file);
    state.path = opened ? path : QString();
    state.problem = problem;
    return opened;
}

void ApplicationLogging::startLogging()
{
    LogState& state = logState();
    QString problem;
    {
        QMutexLocker lock(&state.mutex);
        if (state.installed)
            return;
        state.installed = true;
        state.previous = qInstallMessageHandler(writeMessage);
        problem = std::exchange(state.problem, QString());
    }
    if (!problem.isEmpty()) {
        qCWarning(coreToolsLog).noquote() << problem;
        OwnFileNotices::tell(problem);
    }
}

void ApplicationLogging::destroy()
{
    LogState& state = logState();
    QtMessageHandler previous = nullptr;
    bool installed = false;
    {
        QMutexLocker lock(&state.mutex);
        installed = state.installed;
        previous = state.previous;
        state.installed = false;
        state.previous = nullptr;
    }
    if (installed)
        qInstallMessageHandler(previous);
    QMutexLocker lock(&state.mutex);
    state.file.reset();
    state.path.clear();
}

QString ApplicationLogging::logFilePath()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    return state.path;
}

} // namespace korv
