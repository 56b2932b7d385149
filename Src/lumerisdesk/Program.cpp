#include "Program.h"

#include "AppLoading.h"
#include "CrashReporting.h"
#include "DialogCompletions.h"
#include "SingleProgram.h"
#include "StopSignals.h"
#include "TypedFileNames.h"

#include <analytics/AnalyticsApi.h>
#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <cloudaccount/CrashDumpUploader.h>
#include <cloudaccount/FlightLogbookUploader.h>
#include <cloudaccount/LocalLoginClient.h>
#include <cloudaccount/OktaLoginClient.h>
#include <connection/IHandshaker.h>
#include <control/EventsManager.h>
#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/CoreTasks.h>
#include <core/FlightLogbookFilter.h>
#include <core/FlightLogbookUploadManager.h>
#include <core/FlightManager.h>
#include <core/UserManager.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>
#include <coretools/AppInfo.h>
#include <coretools/ApplicationLogging.h>
#include <coretools/Language.h>
#include <coretools/Leftovers.h>
#include <coretools/OwnFileNotices.h>
#include <coretools/PrivateFiles.h>
#include <crashvault/CrashVaultDatabase.h>
#include <firmwareupdater/RobotUpdateManager.h>
#include <ingest/FileManager.h>
#include <ingest/IRobotStoragesManager.h>
#include <logbook/FlightLogbookDatabase.h>
#include <lumerismodel/FirmwareUpdaterModelFactory.h>
#include <lumerismodel/GraphicsSettings.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <notifications/NotificationCenter.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotCreator.h>
#include <robotlink/RobotList.h>
#include <robotlink/RobotManager.h>
#include <robotlink/RobotUsbDetector.h>
#include <selfupdate/SoftwareUpdateManager.h>
#include <settings/IniSettingsFormat.h>
#include <settings/SettingsFiles.h>
#include <settings/SettingsRegister.h>
#include <tasks/TaskScheduler.h>
#include <updater/JFrogStorage.h>
#include <wsl2/Wsl2FlightMapperFactory.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <memory>

namespace lumerisdesk {

Q_LOGGING_CATEGORY(lcDesk, "lumerisdesk.default")

namespace {

const QUrl splashView(QStringLiteral("qrc:/view/splash.qml"));
const QUrl mainView(QStringLiteral("qrc:/view/main-view.qml"));

// The QML modules the main view imports beyond those of the splash (one
// left out here is loaded at the main view's load, as before). The label is
// the style's own document, which brings in the style's private modules as
// well, whichever style is in use.
constexpr char mainViewModules[] = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import QtQuick.Layouts
import Qt.labs.platform
import Qt.labs.settings
import QtQml.XmlListModel
import Notifications 1.0
import Settings 1.0
import Color 1.0
Label {}
)";

// Loads the main view's QML modules on a thread of its own while the main
// thread draws the splash and builds the back end. A module's plug-in is
// loaded and its types registered once per process, by whichever engine
// imports it first; the program's engine then only sets each one up for
// itself. Without this the program's engine loads them on its loading thread
// while the main thread waits, at the main view's load.
class ModulePreloader
{
public:
    explicit ModulePreloader(const QStringList& importPaths)
        : m_thread(QThread::create([importPaths] {
              QQmlEngine engine;
              engine.setImportPathList(importPaths);
              QQmlComponent modules(&engine);
              modules.setData(mainViewModules, QUrl(QStringLiteral("qrc:/preload/main-view-modules.qml")));
              if (modules.isError())
                  qCDebug(lcDesk).noquote() << "The main view's modules did not preload:" << modules.errorString();
          }))
    {
        m_thread->setObjectName(QStringLiteral("QmlModulePreload"));
        m_thread->start();
    }
    ~ModulePreloader() { wait(); }
    ModulePreloader(const ModulePreloader&) = delete;
    ModulePreloader& operator=(const ModulePreloader&) = delete;

    /// Returns once the modules are loaded (or failed to).
    void wait() { m_thread->wait(); }

private:
    std::unique_ptr<QThread> m_thread;
};

// Configuration values that name services or hold credentials: settings of
// the application (QSettings), empty by default, never logged.
QString configuration(const char* key)
{
    return QSettings().value(QLatin1String(key)).toString();
}

void registerHandshakerErrorName()
{
    const QMetaType type = QMetaType::fromType<korv::IHandshaker::Error>();
    const QByteArray name("korv::IHandshaker::Error");
    if (name != type.name())
        QMetaType::registerNormalizedTypedef(name, type);
}

void loadFonts()
{
    int regular = -1;
    for (const char* face : {":/fonts/Montserrat-Regular.ttf", ":/fonts/Montserrat-Bold.ttf",
                             ":/fonts/Montserrat-Black.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
        if (regular == -1)
            regular = id;
    }
    const QStringList families = regular >= 0 ? QFontDatabase::applicationFontFamilies(regular) : QStringList();
    if (families.isEmpty()) {
        qCWarning(lcDesk) << "The application font did not load";
        return;
    }
    QFont font(families.first(), 9);
    QApplication::setFont(font);
}

// Secrets at rest: the program's data and settings folders, and the files
// that hold secrets, are their user's alone (also those an earlier run left
// readable by others). The stores' folder is made here, before any store
// makes it. `services` is the file of QSettings(); it is made (private)
// only where it may be used. Only the program's own folders and files are
// tightened (the data folder, the stores', the log's and the crash reports'
// folders), never what else stands in them: a folder found where the
// program keeps a file (a store's journal, the previous log) is not its own.
// A folder that is a symbolic link leads to one that is not the program's
// own: nothing is tightened through it.
void keepSecretsPrivate(const QString& services)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString config = QFileInfo(services).absolutePath();
    const bool ownData = korv::PrivateFiles::secureFolder(data, false) || !QFileInfo(data).isSymLink();
    const bool ownConfig = korv::PrivateFiles::secureFolder(config, false) || !QFileInfo(config).isSymLink();
    if (ownConfig && korv::SettingsFiles::usable(services))
        korv::PrivateFiles::secureFile(services, true);
    if (!ownData)
        return;
    for (const QString& store :
         {korv::FlightDatabase::defaultDatabaseFilePath(), korv::AnalyticsDatabase::defaultDatabaseFilePath(),
          korv::FlightLogbookDatabase::defaultDatabaseFilePath(), korv::CrashVaultDatabase::defaultDatabaseFilePath()})
        korv::PrivateFiles::secureFolder(QFileInfo(store).absolutePath(), false);
    if (const QString log = korv::ApplicationLogging::logFilePath(); !log.isEmpty())
        korv::PrivateFiles::secureFolder(QFileInfo(log).absolutePath(), false);
    korv::PrivateFiles::secureFolder(crashReportFolder(), false);
    korv::PrivateFiles::secureFile(QDir(data).filePath(QStringLiteral("user.dat")), false);
}

// Tidies, off the window's thread, what a delete or an export that was
// killed left in the library's folders, where flights are imported and their
// exports go by default: the files a delete moved aside return, an export's
// partial files go and the user's files it kept aside return to their names.
// It says in the log what it did.
void tidyLibrary(korv::TaskScheduler& scheduler, const QString& library)
{
    auto task = korv::BoolTask::create([library](korv::TaskInfoPtr) {
        korv::Leftovers::tidyBelow(library);
        return true;
    });
    task->info()->setInfo(QCoreApplication::translate("main", "Tidying the library"), QString(),
                          QStringLiteral("tidy_library"), true);
    scheduler.addTask(task, 0, QString());
}

// Shows the program's own files it left alone (`OwnFileNotices`) through
// the notifier for as long as it lives.
class OwnFileNoticesShown
{
public:
    explicit OwnFileNoticesShown(korv::ICoreNotifier* notifier)
    {
        korv::OwnFileNotices::setReceiver([notifier](const QString& text) {
            QMetaObject::invokeMethod(notifier, [notifier, text] { notifier->notifyOwnFileLeftAlone(text); },
                                      Qt::QueuedConnection);
        });
    }
    ~OwnFileNoticesShown() { korv::OwnFileNotices::setReceiver(nullptr); }
    OwnFileNoticesShown(const OwnFileNoticesShown&) = delete;
    OwnFileNoticesShown& operator=(const OwnFileNoticesShown&) = delete;
};

// Ends every request still under way on the shared network access manager,
// so that nothing the shut-down waits for waits on the network.
void abortNetwork(QNetworkAccessManager& network)
{
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>()) {
        if (reply->isRunning())
            reply->abort();
    }
}

// How much of a view made piece by piece is made in one turn of the event
// loop.
constexpr int IncubationSliceMs = 8;

// Makes the views built piece by piece (asynchronous loaders) a slice in each
// turn of the event loop, so the window goes on answering meanwhile. A
// window's own controller makes them only between its frames, and waits when
// no frame is drawn.
class SlicedIncubation : public QObject, public QQmlIncubationController
{
public:
    SlicedIncubation()
    {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, this, [this] {
            incubateFor(IncubationSliceMs);
            if (incubatingObjectCount() == 0)
                m_turns.stop();
        });
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0)
            m_turns.start();
        else
            m_turns.stop();
    }

private:
    QTimer m_turns;
};

// How long start-up waits for the splash to be on screen before it goes on
// building the rest of the program.
constexpr int SplashShownWaitMs = 2000;

/// The loaded view's window of that object name, or null.
QQuickWindow* rootWindow(const QQmlApplicationEngine& engine, QLatin1String name)
{
    for (QObject* root : engine.rootObjects()) {
        if (root->objectName() == name)
            return qobject_cast<QQuickWindow*>(root);
    }
    return nullptr;
}

// Lets the splash draw, its picture included, before the rest of start-up
// keeps the event loop from turning: the picture loads on its own thread, and
// frames are drawn only while events are handled.
void showSplash(QQmlApplicationEngine& engine)
{
    QQuickWindow* splash = rootWindow(engine, QLatin1String("splash"));
    if (!splash || !splash->isVisible())
        return;
    QList<QQuickItem*> pictures;
    for (QQuickItem* item : splash->contentItem()->findChildren<QQuickItem*>()) {
        if (item->inherits("QQuickImage"))
            pictures.append(item);
    }
    const auto picturesDone = [&pictures] {
        for (QQuickItem* picture : std::as_const(pictures)) {
            if (picture->property("status").toInt() == 2) // Loading
                return false;
        }
        return true;
    };
    QEventLoop loop;
    bool drawnDone = false;
    QObject::connect(splash, &QQuickWindow::afterAnimating, &loop, [&] { drawnDone = picturesDone(); });
    QObject::connect(splash, &QQuickWindow::frameSwapped, &loop, [&] {
        if (drawnDone)
            loop.quit();
        else
            splash->update();
    }, Qt::QueuedConnection);
    QTimer::singleShot(SplashShownWaitMs, &loop, &QEventLoop::quit);
    splash->update();
    loop.exec();
}

QJsonObject eventValues(const QStringList& values)
{
    return QJsonObject{{QStringLiteral("values"), QJsonArray::fromStringList(values)}};
}

// The program's options and argument; answers whether the line parses.
bool parseCommandLine(QCommandLineParser& parser, const QStringList& arguments)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QCoreApplication::translate("main", "ekvo file to open"),
                                 QStringLiteral("[ekvo]"));
    return parser.parse(arguments);
}

bool asksForAnswer(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version"));
}

// Answers a command line that asks for help or the version, or that does
// not parse, on the standard output (errors on the standard error); answers
// the exit code.
int answerCommandLine(const QCommandLineParser& parser)
{
    const auto write = [](FILE* stream, const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    };
    if (!parser.errorText().isEmpty()) {
        write(stderr, parser.errorText() + QLatin1Char('\n'));
        return 1;
    }
    if (!parser.isSet(QStringLiteral("version"))) {
        write(stdout, parser.helpText());
        return 0;
    }
    write(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                      QLatin1Char('\n'));
    return 0;
}

// Tells the user, in a window, why this start ends: the program runs
// already (it was handed the flight file, given as the system gave it, when
// one was given, and told what it found), or whether it runs cannot be
// told. Answers the exit code.
int endSecondStart(const SingleProgram& single, SingleProgram::Start start, const QString& flightFile,
                   const QByteArray& givenFile)
{
    const QString name = QCoreApplication::applicationName();
    QString text;
    int exitCode = 0;
    if (start == SingleProgram::Start::Unchecked) {
        text = QCoreApplication::translate("main", "%1 cannot tell whether it is already running: %2.\n"
                                                   "It does not start, so that two never change the same flights.")
                   .arg(name, single.error());
        exitCode = 1;
    } else if (flightFile.isEmpty()) {
        text = QCoreApplication::translate("main", "%1 is already running: only one runs at a time, so that two "
                                                   "never change the same flights. Its window is open.")
                   .arg(name);
    } else if (const SingleProgram::HandOver handed = single.handOver(givenFile); handed.taken) {
        text = QCoreApplication::translate("main", "%1 is already running: the flight file %2 opens in its window.")
                   .arg(name, QFileInfo(flightFile).absoluteFilePath());
    } else if (!handed.refusal.isEmpty()) {
        text = QCoreApplication::translate("main", "%1 is already running, and did not open the flight file: %2")
                   .arg(name, handed.refusal);
        exitCode = 1;
    } else {
        text = QCoreApplication::translate("main", "%1 is already running, and the flight file %2 could not be "
                                                   "handed to it: open it from its window.")
                   .arg(name, QFileInfo(flightFile).absoluteFilePath());
        exitCode = 1;
    }
    qCWarning(lcDesk).noquote() << text;
    QMessageBox box(QMessageBox::Information, name, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("secondStart"));
    box.exec();
    return exitCode;
}

// Brings the main window to the front, as a flight opens in it.
void bringToFront(QQuickWindow* window)
{
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
}

// The bytes the system gave for the argument read as `path`: Qt reads and
// writes file names as UTF-8, so bytes of another encoding in an argument
// are read as replacement characters, and the text then names no file of
// the system.
QByteArray givenBytes(const QString& path, int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QFile::decodeName(argv[i]) == path)
            return QByteArray(argv[i]);
    }
    return QFile::encodeName(path);
}

QString unnamedPathText(const QString& path)
{
    return QCoreApplication::translate("main",
                                       "The path %1 holds bytes that are not UTF-8 text (shown as \"\uFFFD\"): the "
                                       "program cannot open a file under such a name. Rename the folder or the file "
                                       "so that its name is UTF-8 text, and open it again.")
        .arg(path);
}

// Why the running program does not open a flight file a later start handed
// it, looked at as the first start looks at its own: empty when it opens it.
QString handedFileRefusal(const QString& path, bool named)
{
    if (!named)
        return unnamedPathText(path);
    if (!QFileInfo::exists(path))
        return QCoreApplication::translate("main", "Flight file not found: %1").arg(path);
    return {};
}

} // namespace

int run(int& argc, char** argv, const RunOptions& options)
{
    // Process set-up.
    qputenv("QML_XHR_ALLOW_FILE_READ", "true");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setOrganizationDomain(qEnvironmentVariable("KorvaneOrganizationDomain"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumeris"));
    // QSettings() and the screens' Settings keep "Lumeris.conf" with checked writes.
    korv::IniSettingsFormat::makeDefault();
    QCoreApplication::setApplicationVersion(korv::AppInfo::versionString());
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    // The command line is answered before anything is made: "--help" and
    // "--version" need no display, no window and no thread of the program.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    {
        // Qt's own options (-platform, -display, ...) are only known once
        // the application has taken them: a line that holds one is read
        // again then.
        QCommandLineParser early;
        if (parseCommandLine(early, arguments) && asksForAnswer(early)) {
            const QCoreApplication console(argc, argv);
            return answerCommandLine(early);
        }
    }

    CloudSdkGuard cloudSdk;
    qputenv("AWS_EC2_METADATA_DISABLED", "true");

    QApplication app(argc, argv);
    if (options.applicationMade)
        options.applicationMade(app);
    // The file dialogs' completion lists close with their dialogs, and a
    // name typed in a dialog that picks one file is one name.
    const DialogCompletions dialogCompletions;
    const TypedFileNames typedFileNames;
    QCommandLineParser parser;
    if (!parseCommandLine(parser, QCoreApplication::arguments()) || asksForAnswer(parser))
        return answerCommandLine(parser);
    const QStringList positional = parser.positionalArguments();
    const QString flightFile = positional.isEmpty() ? QString() : positional.first();
    const QByteArray givenFile = flightFile.isEmpty() ? QByteArray() : givenBytes(flightFile, argc, argv);
    const bool flightFileNamed = flightFile.isEmpty() || QFile::encodeName(flightFile) == givenFile;

    // One program per user account. A start that finds it running hands it
    // the flight file it was given and ends before anything of the
    // program's own (its settings, log, library and stores) is opened.
    // Files handed over are opened once the back end is built.
    korv::FlightManager* handedFilesOpener = nullptr;
    QStringList handedEarly;
    SingleProgram single;
    if (const SingleProgram::Start start = single.start(); start != SingleProgram::Start::First)
        return endSecondStart(single, start, flightFile, givenFile);
    single.setHandOverCheck(handedFileRefusal);
    // Quoted: a path may hold a line break.
    QObject::connect(&single, &SingleProgram::fileRefused, &app, [](const QString&, const QString& reason) {
        qCWarning(lcDesk) << "A flight file handed over is not opened:" << reason;
    });
    QObject::connect(
        &single, &SingleProgram::fileHandedOver, &app,
        [&handedFilesOpener, &handedEarly](const QString& path) {
            if (handedFilesOpener)
                handedFilesOpener->openFlightByFile(path);
            else
                handedEarly << path;
        },
        Qt::QueuedConnection);
    single.listen();

    SlicedIncubation incubation;
    QQmlApplicationEngine engine;
    engine.setIncubationController(&incubation);
    QThreadPool::globalInstance()->setMaxThreadCount(256);
    loadFonts();
    const QFont defaultFont = QApplication::font();

    AppLoading appLoading;
    engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    QQmlContext* context = engine.rootContext();
    context->setContextProperty(QStringLiteral("qtversion"), QT_VERSION);
    context->setContextProperty(QStringLiteral("applicationversion"), QCoreApplication::applicationVersion());
    context->setContextProperty(QStringLiteral("applicationversionshort"),
                                QStringLiteral("%1.%2").arg(korv::AppInfo::major()).arg(korv::AppInfo::minor()));
    context->setContextProperty(QStringLiteral("applicationLoaded"), &appLoading);
    context->setContextProperty(QStringLiteral("applicationDirPath"), QCoreApplication::applicationDirPath());

    registerHandshakerErrorName();
    // The settings files are looked at before the first QSettings() reads
    // them (crash reporting's); what is refused is said once the log runs.
    const QString servicesFile = korv::SettingsFiles::applicationFile();
    const QStringList refusedSettings = korv::SettingsFiles::protectApplicationFiles();
    startCrashReporting();
    korv::Language::get()->loadLanguage();

    // The log runs before the rules are read: a rules file that is refused
    // is said in it.
    korv::ApplicationLogging::create(QString());
    korv::ApplicationLogging::startLogging();
    korv::ApplicationLogging::loadLoggingFilter();
    for (const QString& refusal : refusedSettings)
        qCWarning(lcDesk).noquote() << refusal;
    keepSecretsPrivate(servicesFile);
    qCInfo(lcDesk).nospace() << "Lumeris started, version: " << QCoreApplication::applicationVersion()
                             << ", pid: " << QCoreApplication::applicationPid();

    // The flight library is opened from now on, beside the splash and the
    // views, and its latest rows read: the flights' loading finds it ready.
    // The rest of it is read once the main window has drawn.
    auto* flightDatabase = new korv::FlightDatabase(korv::FlightDatabase::defaultDatabaseFilePath());
    flightDatabase->readAhead(korv::FlightManager::FirstListedPart);

    engine.load(splashView);
    ModulePreloader mainViewModulesPreload(engine.importPathList());
    showSplash(engine);

    // Back end.
    qCInfo(lcDesk) << "- Loading settings";
    korv::CoreSettings coreSettings(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Lumeris")));
    korv::GraphicsSettings graphicsSettings;
    korv::SettingsRegister* settingsRegister = korv::SettingsRegister::get();
    settingsRegister->registerSetting(&coreSettings);
    settingsRegister->registerSetting(&graphicsSettings);
    settingsRegister->read();
    QObject::connect(settingsRegister, &korv::SettingsRegister::edited, settingsRegister,
                     &korv::SettingsRegister::write);

    qCInfo(lcDesk) << "- Create data structures";
    auto* flightsToImport = new korv::FlightDescriptorList();
    auto* flights = new korv::FlightDescriptorList();
    // The database (made above) cleans its stored paths as it opens.
    auto* scheduler = new korv::TaskScheduler(8.0);
    auto* notificationCenter = new korv::NotificationCenter();
    auto* notifier = new korv::CoreNotifier(notificationCenter);
    scheduler->start();

    qCInfo(lcDesk) << "- Create core back-end";
    auto* flightManager =
        new korv::FlightManager(flightsToImport, flights, flightDatabase, scheduler, &coreSettings, &app);
    QNetworkAccessManager network;
    auto* veldra = new korv::Veldra(flightManager, scheduler, &coreSettings, notificationCenter, &network, &app);
    for (QObject* child : std::initializer_list<QObject*>{flightManager, flightsToImport, flights, flightDatabase,
                                                          scheduler, notificationCenter, notifier})
        child->setParent(veldra);
    veldra->setNotifier(notifier);
    flightManager->setNotifier(notifier);
    // The program's own files it left alone are told in the window, each
    // once: those refused before the window's notifications existed first.
    const OwnFileNoticesShown ownFileNotices(notifier);
    korv::VeldraProvider::set(veldra);
    korv::FirmwareUpdaterModelFactory::get()->setNetworkAccessManager(&network);

    qCInfo(lcDesk) << "- Create analytics";
    // Made once and never deleted; it records locally and sends nothing.
    auto* analytics = new korv::MixPanelApi(&network, configuration("analytics/mixpanel/token"),
                                            configuration("analytics/mixpanel/secret"), 1,
                                            QCoreApplication::applicationVersion());
    auto* analyticsDatabase =
        new korv::AnalyticsDatabase(korv::AnalyticsDatabase::defaultDatabaseFilePath(), analytics);
    analytics->setDatabase(analyticsDatabase);
    flightManager->setAnalytics(analytics);
    veldra->setFlightMapperFactory(new korv::Wsl2FlightMapperFactory(veldra));
    QObject::connect(korv::EventsManager::get(), &korv::EventsManager::eventToLog, analytics,
                     [analytics](const QString& name, const QStringList& values) {
                         analytics->log(name, eventValues(values));
                     });
    veldra->setAnalytics(analytics);
    korv::AnalyticsApi::set(analytics);
    analytics->start();
    if (korv::IFlightMapperFactory* mapperFactory = veldra->flightMapperFactory()) {
        veldra->logAnalytics(QStringLiteral("mapping_backend"),
                             {{QStringLiteral("mapping_backend_id"), mapperFactory->mappingBackendId()},
                              {QStringLiteral("mapping_backend_enabled"), mapperFactory->mappingBackendReady()}});
    }

    qCInfo(lcDesk) << "- Create login manager";
    // With no identity provider configured the user signs in with a local account.
    const QString identityProvider = korv::OktaLoginClient::configuredBaseUrl();
    std::unique_ptr<korv::IUserLoginClient> loginClient;
    if (identityProvider.isEmpty()) {
        loginClient = std::make_unique<korv::LocalLoginClient>();
    } else {
        auto okta = std::make_unique<korv::OktaLoginClient>(&network);
        okta->setBaseUrl(identityProvider);
        loginClient = std::move(okta);
    }
    auto* userManager = new korv::UserManager(loginClient.get(), veldra);
    veldra->setUserManager(userManager);
    flightManager->setUserManager(userManager);
    QObject::connect(userManager, &korv::UserManager::userChanged, analytics,
                     [analytics, userManager] { analytics->setEmail(userManager->currentUser().email()); });
    userManager->loadUser();

    qCInfo(lcDesk) << "- Setup reporting";
    veldra->setReportTemplateFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report_template.dfw")));
    QObject::connect(
        veldra, &korv::IVeldra::askOpenFile, veldra,
        [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }, Qt::DirectConnection);

    korv::JFrogStorage firmwareStorage(&network);
    korv::RobotUpdateManager firmwareUpdateManager(&firmwareStorage);
    firmwareUpdateManager.checkUpdate();
    firmwareUpdateManager.setTaskScheduler(veldra->tasks());
    korv::FirmwareUpdaterModelFactory::get()->setFirmwareUpdater(&firmwareUpdateManager);
    veldra->setRobotUpdateManager(&firmwareUpdateManager);

    korv::FlightLogbookDatabase logbookDatabase(korv::FlightLogbookDatabase::defaultDatabaseFilePath());
    korv::CrashVaultDatabase crashDumpDatabase(korv::CrashVaultDatabase::defaultDatabaseFilePath());
    korv::RobotUsbDetector detector;
    korv::RobotCreator creator(&firmwareUpdateManager, &network);
    creator.setLogbookDatabase(&logbookDatabase);
    creator.setCrashDumpDatabase(&crashDumpDatabase);
    creator.setNotificationCenter(veldra->notifications());
    creator.setScheduler(veldra->tasks());
    korv::RobotManager robotManager(&detector, &creator);
    robotManager.setNotificationCenter(veldra->notifications());
    korv::FirmwareUpdaterModelFactory::get()->setRobotList(robotManager.robots());
    veldra->setRobotManager(&robotManager);
    flightManager->setSetupFileManagerCallback(korv::FlightManager::connectedDronesSetup(&robotManager));

    korv::JFrogStorage applicationStorage(&network);
    korv::SoftwareUpdateManager applicationUpdateManager(&applicationStorage);
    applicationUpdateManager.setTaskScheduler(veldra->tasks());
    applicationUpdateManager.setNotificationCenter(veldra->notifications());
    veldra->setUpdateManager(&applicationUpdateManager);

    // The library is read on the pool while the views are made: its newest
    // flights are listed by the time the window first draws, and the rest
    // are read once it has drawn.
    qCInfo(lcDesk) << "- Load flights";
    flightManager->holdLibraryReading();
    flightManager->loadFlights();

    qCInfo(lcDesk) << "- Load main view";
    mainViewModulesPreload.wait();
    bool mainViewFailed = false;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                     [&mainViewFailed](QObject* object, const QUrl& url) {
                         if (!object && url == mainView)
                             mainViewFailed = true;
                     });
    engine.load(mainView);
    // Once the window has drawn, the rest of the library is read, and its
    // folders tidied.
    const auto afterFirstFrame = [flightManager, scheduler, library = coreSettings.importFolder()] {
        flightManager->releaseLibraryReading();
        tidyLibrary(*scheduler, library);
    };
    if (auto* window = rootWindow(engine, QLatin1String("mainWindow")))
        QObject::connect(window, &QQuickWindow::frameSwapped, flightManager, afterFirstFrame, Qt::SingleShotConnection);
    else
        afterFirstFrame();
    QObject::connect(korv::Language::get(), &korv::Language::languageLoaded, &app, [&engine] {
        QCoreApplication::installTranslator(korv::Language::get()->translator());
        engine.retranslate();
    });

    korv::CrashDumpUploader crashDumpUploader;
    QObject::connect(&crashDumpUploader, &korv::CrashDumpUploader::uploaded, &crashDumpDatabase,
                     [&crashDumpDatabase](const QString& uid, bool success) {
                         if (success)
                             crashDumpDatabase.setUploaded(uid);
                     });
    for (const korv::ICrashVaultDatabase::CrashDump& dump : crashDumpDatabase.listDumpsToUpload())
        crashDumpUploader.upload(dump.name, dump.data);

    if (!flightFileNamed) {
        // Such a path cannot reach the file it names: it is not looked for.
        const QString reason = unnamedPathText(flightFile);
        qCWarning(lcDesk).noquote() << "Could not open flight:" << reason;
        notifier->notifyOpenFlightFailed(reason);
    } else if (!flightFile.isEmpty()) {
        qCDebug(lcDesk) << "Trying to open file:" << flightFile;
        if (QFileInfo::exists(flightFile))
            qCDebug(lcDesk) << "- Found";
        // A file that is not there is told to the user ("Flight file not found").
        flightManager->openFlightByFile(flightFile);
    }
    QObject::connect(&single, &SingleProgram::fileHandedOver, &engine,
                     [&engine] { bringToFront(rootWindow(engine, QLatin1String("mainWindow"))); });
    handedFilesOpener = flightManager;
    for (const QString& path : std::as_const(handedEarly))
        flightManager->openFlightByFile(path);
    handedEarly.clear();

    applicationUpdateManager.checkUpdate();

    korv::FlightLogbookUploader logbookUploader(QCoreApplication::applicationVersion());
    korv::FlightLogbookUploadManager logbookUploadManager(&logbookDatabase, &logbookUploader);
    logbookUploadManager.setFilter(korv::FlightLogbookFilter::filterFlight);
    logbookUploadManager.uploadFlights();

    // A stop the system asks for (a logout, `systemctl stop`, `kill`) closes
    // the window as its close button does: the open flights are saved (a
    // flight that cannot be saved keeps the window, and says so), then the
    // ordered shut-down below.
    const StopSignals stopSignals([&engine] {
        qCInfo(lcDesk) << "Stop asked by the system";
        QQuickWindow* window = rootWindow(engine, QLatin1String("mainWindow"));
        if (!window || !window->isVisible() || window->close())
            QCoreApplication::quit();
    });
    if (!stopSignals.isActive())
        qCWarning(lcDesk) << "The system's stop signals are not handled";

    int exitCode = 1;
    if (mainViewFailed) {
        qCCritical(lcDesk) << "The main view did not load";
    } else {
        qCInfo(lcDesk) << "Running...";
        try {
            exitCode = options.eventLoop ? options.eventLoop(app) : QApplication::exec();
        } catch (const std::exception& exception) {
            qCCritical(lcDesk) << "EXCEPTION:" << exception.what();
            exitCode = 1;
        }
    }

    // Shut-down.
    qCInfo(lcDesk) << "Exiting...";
    single.stopListening();
    handedFilesOpener = nullptr;
    abortNetwork(network);
    qCInfo(lcDesk) << "- Close all flights";
    flightManager->closeAll();
    // The closed flights' views go now, while their window still stands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qCInfo(lcDesk) << "- Save settings";
    settingsRegister->write();
    veldra->tasks()->stop();
    qCInfo(lcDesk) << "- Stop scheduler";
    veldra->tasks()->waitForFinished();
    cloudSdk.shutdown();
    qCInfo(lcDesk) << "- Free memory";
    korv::VeldraProvider::set(nullptr);
    korv::OwnFileNotices::setReceiver(nullptr);
    delete veldra;
    qCInfo(lcDesk) << "Good bye";
    korv::ApplicationLogging::destroy();
    return exitCode;
}

} // namespace lumerisdesk
