#include <coretools/ApplicationLogging.h>

#include "coretools/Logging_p.h"

#include <coretools/RegularFile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace korv {

namespace {

struct LogState
{
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString path;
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
        if (RegularFile::read(own, MaxRulesFileSize, text, &why))
            rules += QString::fromUtf8(text);
        else
            qCWarning(coreToolsLog).noquote() << "The logging rules were not read:" << why;
    }
    QLoggingCategory::setFilterRules(rules);
}

bool ApplicationLogging::create(const QString& name)
{
    const QString base = name.isEmpty() ? QStringLiteral("lumeris") : name;
    const QDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                          .filePath(QStringLiteral("logs")));
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    const QString path = folder.filePath(base + QStringLiteral(".log"));
    const QString previous = folder.filePath(base + QStringLiteral(".previous.log"));
    if (QFile::exists(path)) {
        QFile::remove(previous);
        QFile::rename(path, previous);
    }
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    state.file = opened ? std::move(file) : nullptr;
    state.path = opened ? path : QString();
    return opened;
}

void ApplicationLogging::startLogging()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (state.installed)
        return;
    state.installed = true;
    state.previous = qInstallMessageHandler(writeMessage);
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
