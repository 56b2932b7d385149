// singlemapper: maps one flight from a folder holding its videos and its
// model-2 log, with the mapping engine, and prints the engine's progress and
// final result on the console.
//
// Exit codes: 0 the mapping succeeded (also after help or version), 1 an
// argument error, 2 the mapping failed or the engine refused the run, 3 the
// mapping was aborted (SIGINT, SIGTERM), 255 an exception (for instance an
// input folder without its videos and log).

#include <singlemapper/CommandLine.h>
#include <singlemapper/SingleMapper.h>

#include <viomapping/IFlightMapper.h>

#include <tasks/Task.h>
#include <tasks/TaskInfo.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QException>
#include <QNetworkAccessManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

int exitCodeOf(korv::Tasks::Result result)
{
    switch (result) {
    case korv::Tasks::Success:
        return 0;
    case korv::Tasks::Aborted:
        return 3;
    default:
        return 2;
    }
}

#ifdef Q_OS_UNIX
// The signal handler only writes a byte into this pipe; the event loop reads
// it and aborts the mapping (nothing else is safe inside a signal handler).
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Aborts the task on SIGTERM, SIGINT and SIGABRT; false when the handlers
// could not be installed.
bool abortOnSignals(const korv::TaskPtr& task, QObject* parent)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [task] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        task->abort();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGABRT}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    return true;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef Q_OS_WIN
    // Started from a console: write to it.
    FILE* console = nullptr;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        freopen_s(&console, "CONOUT$", "w", stdout);
        freopen_s(&console, "CONOUT$", "w", stderr);
    }
#endif

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("single-flight-vio-mapping"));

    QCommandLineParser parser;
    QString inputFolder;
    QString outputFolder;
    QVariantMap options;
    QString error;
    switch (korv::SingleMapperCommandLine::parse(parser, app.arguments(), inputFolder, outputFolder, options, error)) {
    case korv::SingleMapperCommandLine::ArgumentError:
        qCritical().noquote() << error + QLatin1Char('\n');
        parser.showHelp(1);
    case korv::SingleMapperCommandLine::VersionRequested:
        parser.showVersion();
    case korv::SingleMapperCommandLine::HelpRequested:
        if (parser.isSet(korv::SingleMapperCommandLine::helpAllOption()))
            parser.process({app.arguments().value(0), QLatin1String("--") + korv::SingleMapperCommandLine::helpAllOption()});
        parser.showHelp(0);
    case korv::SingleMapperCommandLine::Run:
        break;
    }

    auto* network = new QNetworkAccessManager;
    korv::SingleMapper* mapper = nullptr;
    korv::TaskPtr task;
    try {
        mapper = new korv::SingleMapper(network, QDir(inputFolder), QDir(outputFolder), &app);
        task = mapper->flightMapper()->buildMapForFlight(options, false);
    } catch (const QException& exception) {
        qInfo().noquote().nospace() << "Single flight mapping triggered an excpetion: " << exception.what();
        delete mapper;
        delete network;
        return -1;
    }
    if (!task) {
        // The engine logged why it refused (a VIO folder it may not empty, say).
        qCritical() << "The mapping engine refused to map the flight.";
        delete mapper;
        delete network;
        return 2;
    }

    // The run's end, after the engine's clean-up and its last front-end log
    // lines, ends the program (the task's information may record its outcome
    // earlier, while steps still stop).
    korv::Task* mapping = task.data();
    QObject::connect(mapping, &korv::Task::finished, &app, [mapping](quint64) {
        const korv::Tasks::Result result = mapping->info()->result();
        qInfo().nospace() << "[VIO engine final result] " << result;
        // Queued: the task may end before the event loop runs.
        QMetaObject::invokeMethod(
            qApp, [result] { QCoreApplication::exit(exitCodeOf(result)); }, Qt::QueuedConnection);
    });
#ifdef Q_OS_UNIX
    if (!abortOnSignals(task, &app))
        qWarning() << "Interrupting the mapping is not possible:" << qt_error_string(errno);
#endif

    task->start();
    const int code = app.exec();

    delete mapper->flightMapper();
    delete mapper;
    delete network;
#ifdef Q_OS_WIN
    if (console)
        fclose(console);
#endif
    return code;
}
