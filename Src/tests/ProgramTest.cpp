// The program's whole body run in-process: start-up order, windows,
// shut-down, the exception road, the settings file and the command line.
#include "ProgramRun.h"

#include <core/CoreSettings.h>
#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <lumerismodel/GraphicsSettings.h>
#include <ingest/FlightFileEnvelope.h>
#include <mission/FlightDatabase.h>
#include <fulldisk/FullDisk.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/IPointOfInterest.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <tasks/Task.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <settings/SettingsRegister.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickWindow>
#include <QSettings>
#include <QVariant>

#include <veldratest/HostileFiles.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <stdexcept>

using desktest::LumerisdeskRun;
using desktest::spinUntil;
using desktest::windowNamed;

namespace {

// Serves as the predicate for spinUntil, so it has to answer before the window exists: a failed
// lookup gives null and counts as not shown yet. It looks the window up anew at each call and
// keeps no pointer between turns of the loop.
bool mainWindowShown()
{
    QWindow* main = windowNamed(QStringLiteral("mainWindow"));
    return main && main->isVisible();
}

// The windows live only while the program runs, so the lambda copies what it sees into these
// locals and the checks follow once run has returned. Their starting values (false, 0, an invalid
// size) fail the checks if the lambda leaves early.
TEST_F(LumerisdeskRun, StartsInOrderShowsTheWindowsAndShutsDownInOrder)
{
    bool splashShownWhenLoaded = false;
    bool splashHidden = false;
    int hideInterval = 0;
    Qt::WindowStates mainState;
    QSize minimum;
    // This lambda takes the place of the program's event loop, and what it returns is expected
    // back as the exit code. It uses EXPECT and not ASSERT, because a failed ASSERT leaves with a
    // plain return, which a lambda that answers an int cannot compile. The 2 tells a failure
    // inside the loop from the program's own code 1.
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        QWindow* splash = windowNamed(QStringLiteral("splash"));
        EXPECT_NE(splash, nullptr);
        if (!splash)
            return 2;
        // spinUntil returns without another turn of the loop once its check holds, so this reads
        // the splash at the moment the main window was first seen. Both windows therefore have to
        // be on screen together, with no gap between them.
        splashShownWhenLoaded = splash->property("loaded").toBool() && splash->isVisible();
        // A missing timer leaves the interval at 0, which then fails against the expected 500, so
        // no separate check for null is needed.
        if (QObject* timer = splash->findChild<QObject*>(QStringLiteral("hideTimer")))
            hideInterval = timer->property("interval").toInt();
        // The check keeps reading through this pointer while events are handled, so it relies on
        // the splash being hidden and not deleted when its time is up.
        splashHidden = spinUntil([splash] { return !splash->isVisible(); });
        QWindow* main = windowNamed(QStringLiteral("mainWindow"));
        mainState = main->windowStates();
        minimum = main->minimumSize();
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(splashShownWhenLoaded);
    EXPECT_EQ(hideInterval, 500);
    EXPECT_TRUE(splashHidden);
    EXPECT_TRUE(mainState.testFlag(Qt::WindowMaximized));
    EXPECT_EQ(minimum, QSize(1000, 600));

    const QStringList lines = logLines();
    const int running = expectInOrder(lines, desktest::startLines());
    expectInOrder(lines, desktest::shutdownLines(), running);
    EXPECT_EQ(findLine(lines, QStringLiteral("EXCEPTION:")), -1);
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

// The splash is on screen, its pictures loaded, before start-up hands over
// to the event loop: it was drawn while the rest of start-up ran, not after.
TEST_F(LumerisdeskRun, TheSplashIsDrawnBeforeTheRestOfStartUp)
{
    bool exposed = false;
    int pictures = 0;
    int ready = 0;
    QImage drawn;
    // No spinUntil comes first here, unlike in the other tests: a single turn of the loop could
    // expose the window or finish a picture, and the test would then pass for a splash that
    // start-up itself had left undrawn.
    const int code = run({}, [&](QApplication&) {
        // Before any event of the program's own loop is handled.
        if (QWindow* splash = windowNamed(QStringLiteral("splash"))) {
            exposed = splash->isExposed();
            // grabWindow renders the scene into an image whose alpha can be examined. If the
            // splash is missing or is no QQuickWindow, the image stays null and the later ASSERT
            // stops the test before any pixel is read.
            if (auto* quick = qobject_cast<QQuickWindow*>(splash))
                drawn = quick->grabWindow();
            for (QObject* item : splash->findChildren<QObject*>()) {
                // QQuickImage is not part of Qt's public headers, so the class is matched by its
                // name at run time and its status is read as a property.
                if (!item->inherits("QQuickImage"))
                    continue;
                ++pictures;
                if (item->property("status").toInt() == 1) // Ready
                    ++ready;
            }
        }
        // Only after the splash has been examined may the loop turn. Waiting for the main window
        // lets start-up come to its end before the program is told to quit.
        return spinUntil(mainWindowShown) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(exposed);
    // Without this, a splash with no pictures at all would pass the next check, since 0 ready
    // equals 0 found.
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(ready, pictures);
    // The picture fills the splash, its corners rounded off.
    ASSERT_FALSE(drawn.isNull());
    const int w = drawn.width();
    const int h = drawn.height();
    // The corner points lie one pixel in from each edge: at a width of 400 the last column is 399
    // and w - 2 is 398. Alpha 0 there means that the corner is really cut away and not just
    // painted in a dark colour.
    for (const QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        EXPECT_EQ(qAlpha(drawn.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // The middles of the top and left edges show that the picture reaches the border. (1, 1) and
    // (30, 30) together bound the rounding: for a circular corner of radius r, the first is cut
    // away only from about r = 3.4 up, and the second stays opaque only up to about r = 102.
    for (const QPoint inside : {QPoint(w / 2, 1), QPoint(1, h / 2), QPoint(w / 2, h / 2), QPoint(30, 30)})
        EXPECT_EQ(qAlpha(drawn.pixel(inside)), 255) << inside.x() << "," << inside.y();
}

TEST_F(LumerisdeskRun, AnEscapedExceptionShutsDownInOrderWithCodeOne)
{
    // The return type has to be written out: the body holds only a throw, so the compiler would
    // deduce void, which does not fit a function that answers an int.
    const int code = run({}, [](QApplication&) -> int {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        // The exception leaves the event loop and enters the program's own body. Nothing in this
        // test catches it, so the test gets a code to compare only if the program turns the
        // exception into one.
        throw std::runtime_error("the drone caught fire");
    });
    EXPECT_EQ(code, 1);
    const QStringList lines = logLines();
    const int exception = findLine(lines, QStringLiteral("EXCEPTION: the drone caught fire"));
    ASSERT_GE(exception, 0) << qPrintable(lines.join(QLatin1Char('\n')));
    // The level has to stand on the same log line as the message, which is why that one line is
    // checked and not the whole log.
    EXPECT_TRUE(lines.at(exception).contains(QLatin1String("critical")));
    EXPECT_GT(exception, findLine(lines, QStringLiteral("Running...")));
    // The search starts at the exception's line, so the full ordered shutdown has to come after
    // the exception was logged.
    expectInOrder(lines, desktest::shutdownLines(), exception);
}

TEST_F(LumerisdeskRun, AMainViewThatDoesNotLoadEndsWithCodeOne)
{
    // Without the screens' modules the main view cannot be made.
    const QByteArray importPath = qgetenv("QML_IMPORT_PATH");
    // The path points to a folder that does not exist in the temporary home. It has to be set
    // before run, because the program loads its main view before it enters the event loop.
    qputenv("QML_IMPORT_PATH", homePath(QStringLiteral("no-modules")).toUtf8());
    bool looped = false;
    const int code = run({}, [&](QApplication&) {
        looped = true;
        return 0;
    });
    // The environment belongs to the whole process and the later tests run in it too. Left
    // pointing at the empty path, it would keep their main views from loading as well.
    qputenv("QML_IMPORT_PATH", importPath);
    EXPECT_EQ(code, 1);
    // The lambda sets the flag as its first act, so false proves that the event loop was never
    // entered. The code 1 alone could not tell that, as an exception out of the loop gives the
    // same code.
    EXPECT_FALSE(looped);
    const QStringList lines = logLines();
    const int failed = findLine(lines, QStringLiteral("The main view did not load"));
    ASSERT_GE(failed, 0) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(lines.at(failed).contains(QLatin1String("critical")));
    EXPECT_EQ(findLine(lines, QStringLiteral("Running...")), -1);
    expectInOrder(lines, desktest::shutdownLines(), failed);
}

// One row of the table below: the edit made through the settings objects, and the key and value it
// has to leave in the INI file. The name only labels a failure, through SCOPED_TRACE.
struct SettingsEdit
{
    const char* name;
    const char* key;
    std::function<void(korv::CoreSettings&, korv::GraphicsSettings&)> edit;
    QVariant expected;
};

TEST_F(LumerisdeskRun, EveryEditWritesTheSettingsFileAtOnce)
{
    const QString importFolder = homePath(QStringLiteral("elsewhere"));
    const std::vector<SettingsEdit> edits{
        {"import folder", "core/importfolder",
         [&](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setImportFolder(importFolder); },
         importFolder},
        {"measurement system", "core/measurementsystem",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) {
             // The two units are stored in different ways: this one is expected in the file as the
             // word "Imperial", the radiation unit below as the number 1. A change to either form
             // would break the reading of files already written.
             core.setMeasurementSystem(korv::MeasurementSystem::Imperial);
         },
         QStringLiteral("Imperial")},
        {"radiation unit", "core/radiationUnit",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setRadiationUnit(korv::CoreSettings::Rem); },
         1},
        {"analytics", "core/analytics",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setAnalytics(false); }, false},
        {"opt-in", "core/optInAccepted",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setOptInAccepted(true); }, true},
        {"dark palette", "graphics/dark",
         [](korv::CoreSettings&, korv::GraphicsSettings& graphics) { graphics.setUseDarkPalette(false); }, false},
    };
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        korv::CoreSettings* core = nullptr;
        korv::GraphicsSettings* graphics = nullptr;
        // The register holds settings of several types under one base class, so each object is
        // tried against both wanted types. A type that is not registered leaves its pointer null,
        // and the test stops with code 2 before it is used.
        for (korv::SettingBase* setting : korv::SettingsRegister::get()->settings()) {
            if (auto* found = qobject_cast<korv::CoreSettings*>(setting))
                core = found;
            if (auto* found = qobject_cast<korv::GraphicsSettings*>(setting))
                graphics = found;
        }
        EXPECT_TRUE(core && graphics);
        if (!core || !graphics)
            return 2;
        // This makes sure that the edits go to the file under the temporary home, which is the one
        // the loop below reads back.
        EXPECT_EQ(korv::SettingsRegister::get()->filePath(), settingsFile());
        // The edits build on each other in one run of the program and are not undone. Each row has
        // its own key, so an earlier edit cannot satisfy a later check.
        for (const SettingsEdit& edit : edits) {
            SCOPED_TRACE(edit.name);
            edit.edit(*core, *graphics);
            // Read back from the file at once, before the program saves at the end.
            const QSettings file(settingsFile(), QSettings::IniFormat);
            // An INI file gives its values back as text, so both sides are compared as strings:
            // false becomes "false" and 1 becomes "1". The change to std::string lets a failed
            // check print readable values.
            EXPECT_EQ(file.value(QLatin1String(edit.key)).toString().toStdString(), edit.expected.toString().toStdString());
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(LumerisdeskRun, ConfiguredSecretsNeverReachTheLog)
{
    // The values are used by their index below, so the order matters: the upload address, for
    // example, takes entry 3 as its host and entry 2 as part of its path. Each entry is also
    // searched for on its own at the end, so a log line with only a piece of an address still
    // fails.
    const QStringList secrets{QStringLiteral("0fabf4db4fc9e28984e52b5d08b5f9df"),
                              QStringLiteral("a9b8c7d6e5f40312a9b8c7d6e5f40312"),
                              QStringLiteral("7c1d5e9f2a6b0c4d8e3f7a1b5c9d2e6f7c1d5e9f2a6b0c4d8e3f7a1b5c9d2e6f"),
                              QStringLiteral("collector.example.invalid"), QStringLiteral("idp.example.invalid"),
                              QStringLiteral("api-token-Qx81"), QStringLiteral("domain.example.invalid"),
                              QStringLiteral("update-password-P7q2"), QStringLiteral("quuqg-mvxisz-8t7Da7/BoK3lK2zF7lV5fE0yX0tV7lO9dI5fL6"),
                              QStringLiteral("AKIAVELDRATESTKEY01")};
    {
        // QSettings may hold its values back in memory. It is destroyed at the end of this block,
        // which writes them to the file before the program starts and reads it.
        QSettings services(homePath(QStringLiteral(".config/Korvane/Lumeris.conf")), QSettings::IniFormat);
        services.setValue(QStringLiteral("analytics/mixpanel/token"), secrets.at(0));
        services.setValue(QStringLiteral("analytics/mixpanel/secret"), secrets.at(1));
        services.setValue(QStringLiteral("crashreport/uploadUrl"),
                          QStringLiteral("https://%1/post/acct/%2/minidump").arg(secrets.at(3), secrets.at(2)));
        services.setValue(QStringLiteral("cloud/login/baseUrl"), QStringLiteral("http://%1:1").arg(secrets.at(4)));
        services.setValue(QStringLiteral("cloud/login/apiToken"), secrets.at(5));
        // The update store and the message queue answer nothing (port 1): the
        // failures are logged, their credentials never.
        services.setValue(QStringLiteral("cloud/artifactory/url"), QStringLiteral("http://127.0.0.1:1"));
        services.setValue(QStringLiteral("cloud/artifactory/user"), QStringLiteral("updater"));
        services.setValue(QStringLiteral("cloud/artifactory/password"), secrets.at(7));
        services.setValue(QStringLiteral("cloud/sqs/prod/keyId"), secrets.at(9));
        services.setValue(QStringLiteral("cloud/sqs/prod/secret"), secrets.at(8));
        services.setValue(QStringLiteral("cloud/sqs/prod/flightQueueUrl"), QStringLiteral("http://127.0.0.1:1/1/flights"));
        services.setValue(QStringLiteral("cloud/sqs/prod/crashDumpQueueUrl"), QStringLiteral("http://127.0.0.1:1/1/dumps"));
    }
    // This value comes in through the environment and not through the file. It is set before run
    // so that the program can see it from its start, and unset afterwards so that later tests in
    // the process do not inherit it.
    qputenv("KorvaneOrganizationDomain", secrets.at(6).toUtf8());
    const int code = run({}, [](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        return 0;
    });
    qunsetenv("KorvaneOrganizationDomain");
    EXPECT_EQ(code, 0);
    const QString log = logLines().join(QLatin1Char('\n'));
    // An empty or unreadable log would hold no secret either. Finding the program's last line
    // first proves that the search below goes through the log of a complete run.
    EXPECT_TRUE(log.contains(QStringLiteral("Good bye")));
    for (const QString& secret : secrets)
        EXPECT_FALSE(log.contains(secret)) << qPrintable(secret);
}

/// Writes one flight with its file under the test's home; answers the file.
QString writeFlightFile(const QString& folder)
{
    QDir root(folder);
    root.mkpath(QStringLiteral("."));
    // The null pointer stands where other callers pass a flight database, so here only files are
    // made. Any count other than 1 gives an empty string, which the callers assert against before
    // they start the program.
    if (korv::missionfixtures::generateFlights(root, 1, nullptr) != 1)
        return {};
    // The file lies somewhere below the folder under a name chosen by the generator, so it is
    // searched for. With one flight generated, the first match is the one wanted.
    QDirIterator files(folder, {QStringLiteral("*.ekvo")}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

TEST_F(LumerisdeskRun, OpensTheFlightFileGivenOnTheCommandLineAfterLoadingFlights)
{
    const QString flightFile = writeFlightFile(homePath(QStringLiteral("flights")));
    ASSERT_FALSE(flightFile.isEmpty());
    int opened = 0;
    // The second file is never created. If the program tried to open it too, its name would turn
    // up in the log, which is checked below.
    const int code = run({flightFile, homePath(QStringLiteral("second.ekvo"))}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil([&] {
            // The provider may still answer null at the first polls, which counts as no open
            // flight. The flight opens while the loop turns, so the count is taken afresh each
            // time, and its last value is kept for the check after the run.
            korv::IVeldra* veldra = korv::VeldraProvider::get();
            opened = veldra ? veldra->flightManager()->openFlights().size() : 0;
            return opened == 1;
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(opened, 1);
    const QStringList lines = logLines();
    const int trying =
        expectInOrder(lines, {QStringLiteral("- Load flights"), QStringLiteral("Trying to open file:")});
    ASSERT_GE(trying, 0);
    EXPECT_TRUE(lines.at(trying).contains(flightFile));
    // findLine answers -1 for a missing text and otherwise an index from trying on. Asking for at
    // least trying + 1 covers both cases: the text has to exist, and on a line after the attempt.
    EXPECT_GE(findLine(lines, QStringLiteral("- Found"), trying), trying + 1);
    EXPECT_EQ(findLine(lines, QStringLiteral("second.ekvo")), -1) << "only the first positional argument counts";
    EXPECT_EQ(findLine(lines, QStringLiteral("ERR: File not found")), -1);
}

// A delete and an export that were killed left files hidden in the
// library's folders (where flights are imported, and where their exports go
// by default): once the window has drawn, the start puts back what the
// delete moved aside, removes the export's partial file and returns the
// user's file it kept aside to its name, and says so in the log.
TEST_F(LumerisdeskRun, WhatAKilledDeleteOrExportLeftInTheLibraryIsTidiedAtTheNextStart)
{
    const QDir flight(homePath(QStringLiteral("Documents/Lumeris/0b1f6c2e")));
    ASSERT_TRUE(flight.mkpath(QStringLiteral("frames")));
    // mkdtemp writes the letters it picks over the X's in this buffer. The array is therefore not
    // const, and from then on it holds the real name of the folder, which the later steps decode
    // from it.
    QByteArray hidden = QFile::encodeName(flight.filePath(QStringLiteral(".removing-XXXXXX")));
    ASSERT_NE(::mkdtemp(hidden.data()), nullptr);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QFile::decodeName(hidden) + QStringLiteral("/flight.log"), "log"));
    ASSERT_TRUE(write(flight.filePath(QStringLiteral("frames/.frame_1.jpg.0123abcd.part")), "partial"));
    ASSERT_TRUE(write(flight.filePath(QStringLiteral("frames/frame_2.jpg")), "new"));
    // The kept file holds the user's picture and frame_2.jpg the bytes of the interrupted export.
    // Their different contents let the test tell at the end which of the two survived under the
    // plain name.
    ASSERT_TRUE(write(flight.filePath(QStringLiteral("frames/.frame_2.jpg.89abcdef.kept")), "the user's"));

    const int code = run({}, [&](QApplication&) {
        // The tidying goes on after the window has drawn, so the log is read again at each poll.
        // Both messages are waited for, in whichever order they come: quitting after the first
        // could cut the other piece of work short.
        EXPECT_TRUE(spinUntil([&] {
            const QStringList lines = logLines();
            return findLine(lines, QStringLiteral("Put back 1 file that")) >= 0
                && findLine(lines, QStringLiteral("Tidied what an interrupted export left in")) >= 0;
        })) << qPrintable(logLines().join(QLatin1Char('\n')));
        return 0;
    });
    EXPECT_EQ(code, 0);
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    EXPECT_EQ(read(flight.filePath(QStringLiteral("flight.log"))), "log");
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(hidden)));
    // QDir::Hidden is needed here: the leftovers begin with a dot, and a plain listing would leave
    // them out and pass even if they were still there.
    EXPECT_EQ(QDir(flight.filePath(QStringLiteral("frames"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("frame_2.jpg")}));
    EXPECT_EQ(read(flight.filePath(QStringLiteral("frames/frame_2.jpg"))), "the user's");
}

/// The live notifications of the running program with this title.
QStringList liveNotifications(const QString& title)
{
    QStringList messages;
    // This is polled while the program starts, so a missing program object or notification centre
    // answers an empty list, the same as no such notification yet. The title has to match exactly;
    // the message is left to the caller to check.
    korv::IVeldra* veldra = korv::VeldraProvider::get();
    if (!veldra || !veldra->notifications())
        return messages;
    for (const QSharedPointer<korv::Notification>& notification : veldra->notifications()->notifications()) {
        if (notification->data().title() == title)
            messages << notification->data().message();
    }
    return messages;
}

// Qt names files by UTF-8 text: a flight whose folder's name holds a byte of
// another encoding is named on the command line by a path Qt cannot reach.
// The user is told why, not that the file is missing, and nothing is read or
// made under that path.
TEST_F(LumerisdeskRun, AFlightPathThatIsNotUtf8IsToldAsSuch)
{
    // The flight is made under a plain name and its folder renamed afterwards, because the
    // generator works with Qt paths and could not create the final name itself.
    const QString written = writeFlightFile(homePath(QStringLiteral("flights/cafe")));
    ASSERT_FALSE(written.isEmpty());
    // In Latin-1 the byte 0xE9 is an accented e. In UTF-8 it opens a sequence of three bytes, and
    // with a slash right behind it the path is not valid UTF-8. It is added as a raw byte because
    // encodeName would never produce it alone.
    const QByteArray folder = QFile::encodeName(homePath(QStringLiteral("flights/caf"))) + '\xe9';
    ASSERT_EQ(::rename(QFile::encodeName(homePath(QStringLiteral("flights/cafe"))).constData(), folder.constData()), 0);
    // The part of the path below the old folder is kept and put behind the new one:
    // ".../flights/cafe/x/y.ekvo" loses everything up to "cafe", and the remaining "/x/y.ekvo"
    // follows the renamed folder.
    const QByteArray argument = folder + QFile::encodeName(written.mid(homePath(QStringLiteral("flights/cafe")).size()));
    QStringList told;
    QStringList notFound;
    const int code = runWithBytes({argument}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil([&] {
            told = liveNotifications(QStringLiteral("Could not open flight"));
            return !told.isEmpty();
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("not UTF-8"))) << qPrintable(told.first());
    EXPECT_FALSE(told.first().contains(QStringLiteral("not found"))) << qPrintable(told.first());
    struct stat status {};
    // The system call takes the same bytes as the program was given, so it reaches the file that a
    // QFile could not.
    EXPECT_EQ(::stat(argument.constData(), &status), 0) << "the flight stays where it is";
    // Qt cannot remove what it cannot name: the folder gets its name back.
    EXPECT_EQ(::rename(folder.constData(), QFile::encodeName(homePath(QStringLiteral("flights/cafe"))).constData()), 0);
}

// Dotfile managers keep settings files as links: the program reads both
// through their links, writes the screens' file in place at each edit (the
// link stays a link), and tells the user of nothing.
TEST_F(LumerisdeskRun, SettingsFilesKeptAsLinksAreReadAndWrittenInPlace)
{
    const QString dotfiles = homePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles) && QDir().mkpath(homePath(QStringLiteral(".config/Korvane"))));
    {
        // Both objects write to the real files in the dotfiles folder when this block ends. That
        // has to happen before the run, which is to find finished files behind its links.
        QSettings screens(QDir(dotfiles).filePath(QStringLiteral("Lumeris.ini")), QSettings::IniFormat);
        screens.setValue(QStringLiteral("core/measurementsystem"), QStringLiteral("Imperial"));
        QSettings services(QDir(dotfiles).filePath(QStringLiteral("Lumeris.conf")), QSettings::IniFormat);
        services.setValue(QStringLiteral("news/lastRead"), QStringLiteral("kept"));
    }
    for (const char* name : {"Lumeris.ini", "Lumeris.conf"})
        ASSERT_TRUE(QFile::link(QDir(dotfiles).filePath(QLatin1String(name)),
                                homePath(QStringLiteral(".config/Korvane/")) + QLatin1String(name)));
    QString measurement;
    QString lastRead;
    QStringList told;
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        for (korv::SettingBase* setting : korv::SettingsRegister::get()->settings()) {
            if (auto* core = qobject_cast<korv::CoreSettings*>(setting)) {
                measurement = core->measurementSystem() == korv::MeasurementSystem::Imperial ? QStringLiteral("Imperial")
                                                                                             : QStringLiteral("other");
                // This edit makes the program write its file while the link is in place. Without
                // it, the later checks would only show that the link had been read.
                core->setRadiationUnit(korv::CoreSettings::Rem);
            }
        }
        // A QSettings made without arguments takes its file from the running application's names,
        // so it is read here, inside the run, and not after it.
        lastRead = QSettings().value(QStringLiteral("news/lastRead")).toString();
        told = liveNotifications(QStringLiteral("File of the program left alone"));
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(measurement, QStringLiteral("Imperial"));
    EXPECT_EQ(lastRead, QStringLiteral("kept"));
    EXPECT_TRUE(told.isEmpty()) << qPrintable(told.join(QLatin1Char('\n')));
    // Saving by writing a new file and renaming it over the old name would leave a plain file
    // here, with the edit in it but the link gone.
    EXPECT_TRUE(QFileInfo(settingsFile()).isSymLink());
    // The target is opened by its own path and not through the link, so the values prove that the
    // edit reached the user's real file and that the value already there was kept.
    const QSettings kept(QDir(dotfiles).filePath(QStringLiteral("Lumeris.ini")), QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("core/radiationUnit")).toInt(), 1);
    EXPECT_EQ(kept.value(QStringLiteral("core/measurementsystem")).toString(), QStringLiteral("Imperial"));
}

// Files of the program's own that it leaves alone (the services' settings
// whose lock file is a pipe, the last run's log whose place a folder takes)
// are told in the window, each once, naming the file.
TEST_F(LumerisdeskRun, FilesOfTheProgramLeftAloneAreToldInTheWindowOnce)
{
    ASSERT_TRUE(QDir().mkpath(homePath(QStringLiteral(".config/Korvane"))));
    const QString lock = homePath(QStringLiteral(".config/Korvane/Lumeris.conf.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    const QString previous = dataPath(QStringLiteral("logs/lumeris.previous.log"));
    // A folder stands under the very name that the last run's log should get, and it is made
    // together with its parents, so the logs folder then exists for the file written below.
    ASSERT_TRUE(QDir().mkpath(previous));
    {
        QFile last(dataPath(QStringLiteral("logs/lumeris.log")));
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("the last run\n");
    }
    QStringList told;
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        EXPECT_TRUE(spinUntil([&] {
            // Waiting for two or more keeps a surplus message from stalling the loop until its
            // timeout. The exact number is checked after the run, where a surplus then fails.
            told = liveNotifications(QStringLiteral("File of the program left alone"));
            return told.size() >= 2;
        }, 10000));
        // Written settings find their file refused as well: not told again.
        QSettings().setValue(QStringLiteral("news/lastRead"), QStringLiteral("today"));
        QSettings().sync();
        // The check is always false, so this simply turns the event loop for half a second. A
        // repeated message would have that time to appear before the list is taken again.
        spinUntil([] { return false; }, 500);
        told = liveNotifications(QStringLiteral("File of the program left alone"));
        return 0;
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(told.size(), 2) << qPrintable(told.join(QLatin1Char('\n')));
    // filter keeps the messages that contain the path. One match for each of the two paths, out of
    // two messages, means that each file was named once and neither twice.
    EXPECT_EQ(told.filter(lock).size(), 1) << qPrintable(told.join(QLatin1Char('\n')));
    EXPECT_EQ(told.filter(previous).size(), 1) << qPrintable(told.join(QLatin1Char('\n')));
    // The pipe has to be still there with its first mode, so the program has neither replaced nor
    // removed what it found in the place of its lock.
    EXPECT_EQ(veldratest::describe(lock), QStringLiteral("pipe mode 600"));
}

// The window closed while an open flight cannot be saved (its file may not
// grow past a few bytes, which fails the write as a full disk does): the
// window and the flight stay, the user is told why, once however often the
// close is tried; closed again once the flight can be saved, the window goes
// and the edit is in the file.
TEST_F(LumerisdeskRun, TheWindowStaysWhileAnOpenFlightCannotBeSaved)
{
    const QString flightFile = writeFlightFile(homePath(QStringLiteral("flights")));
    ASSERT_FALSE(flightFile.isEmpty());
    bool refused = false;
    bool stayed = false;
    QStringList shown;
    bool closedAfter = false;
    qsizetype poisBefore = -1;
    const int code = run({flightFile}, [&](QApplication&) {
        korv::IFlightManager* flights = nullptr;
        // Both conditions have to hold at once: the flight opens while start-up finishes, and the
        // close below needs a visible window and a flight to save.
        EXPECT_TRUE(spinUntil([&] {
            korv::IVeldra* veldra = korv::VeldraProvider::get();
            flights = veldra ? veldra->flightManager() : nullptr;
            return flights && flights->openFlights().size() == 1 && mainWindowShown();
        }));
        if (!flights || flights->openFlights().size() != 1)
            return 2;
        korv::Flight* flight = flights->openFlights().first();
        poisBefore = flight->pois()->pois().size();
        // The added point makes the flight differ from its file, so that the close has something
        // to save. The count taken just before lets the end of the test prove that exactly this
        // edit was written.
        flight->pois()->addPoi(new korv::PointOfInterest(QStringLiteral("added-poi")));
        QWindow* window = windowNamed(QStringLiteral("mainWindow"));
        {
            // The limit holds while this object lives. The block ends before the last close, so
            // that one can write the file.
            korv::testing::FileSizeLimit full(16);
            EXPECT_TRUE(full.isActive());
            refused = !window->close();
            // close stands on the left of && on purpose: with refused first, a first close that
            // succeeded would skip the second attempt. The result is true only if both were
            // refused.
            refused = !window->close() && refused;
        }
        stayed = window->isVisible() && flights->openFlights().size() == 1;
        for (const auto& notification : korv::VeldraProvider::get()->notifications()->notifications())
            shown << notification->data().title();
        // The window is closed first and the flights are counted after it, so the list has to be
        // empty by the time close returns, without a further turn of the loop.
        closedAfter = window->close() && flights->openFlights().isEmpty();
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown.count(QStringLiteral("Flight not saved")), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(closedAfter);
    korv::FlightFileEnvelope::Contents contents;
    ASSERT_TRUE(korv::FlightFileEnvelope::read(flightFile, contents));
    // With 2 points before the edit the file has to hold 3. A save that was left half done, or one
    // that wrote the point twice, would give another number or fail to read.
    EXPECT_EQ(contents.flight.value(QStringLiteral("pois")).toArray().size(), poisBefore + 1);
}

// A stop the system asks for (a logout, `systemctl stop`, `kill`, Ctrl+C in
// the terminal, the terminal closed) ends the program as its window's close
// does: the user's edit is saved, the log tells the ordered end, and the
// exit code is 0. Each run in a child process of its own, which the signal
// would end at once were it not handled.
TEST_F(LumerisdeskRun, AStopAskedByTheSystemSavesTheEditAndEndsInOrder)
{
    const QString flightFile = writeFlightFile(homePath(QStringLiteral("flights")));
    ASSERT_FALSE(flightFile.isEmpty());
    // In the "fast" style the child is forked here and runs only the statement inside EXPECT_EXIT.
    // It shares this test's temporary home and flight file, which the parent reads afterwards; a
    // child that ran the whole test again would work in a home of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        // The three runs save into the same flight file, one after another. A name with the
        // signal's number in it keeps a point saved by an earlier run from passing for this one.
        const QString poiName = QStringLiteral("added-before-signal-%1").arg(signal);
        // The child has to end within the statement, with the program's own code. _Exit does that
        // without running the exit handlers and static destructors copied from the parent. A child
        // killed by the signal has not exited by itself, so ExitedWithCode(0) fails for it.
        EXPECT_EXIT(std::_Exit(run({flightFile}, [&](QApplication&) {
                        korv::IFlightManager* flights = nullptr;
                        if (!spinUntil([&] {
                                korv::IVeldra* veldra = korv::VeldraProvider::get();
                                flights = veldra ? veldra->flightManager() : nullptr;
                                return flights && flights->openFlights().size() == 1 && mainWindowShown();
                            }))
                            return 2;
                        flights->openFlights().first()->pois()->addPoi(new korv::PointOfInterest(poiName));
                        ::kill(::getpid(), signal);
                        // The signal is sent before this loop starts, so the request has to be
                        // remembered until the loop can act on it. Here the real event loop runs,
                        // and it returns only once the program decides to quit.
                        return QApplication::exec();
                    })),
                    ::testing::ExitedWithCode(0), "");
        korv::FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(korv::FlightFileEnvelope::read(flightFile, contents));
        const QByteArray pois = QJsonDocument(contents.flight.value(QStringLiteral("pois")).toArray()).toJson();
        EXPECT_TRUE(pois.contains(poiName.toUtf8())) << pois.constData();
        const QStringList lines = logLines();
        // The log goes on from run to run: this run's end follows its start.
        int running = -1;
        for (int at = findLine(lines, QStringLiteral("Running...")); at >= 0;
             at = findLine(lines, QStringLiteral("Running..."), at + 1))
            running = at;
        ASSERT_GE(running, 0);
        EXPECT_GE(expectInOrder(lines,
                                {QStringLiteral("Exiting..."), QStringLiteral("- Close all flights"),
                                 QStringLiteral("- Save settings"), QStringLiteral("Good bye")},
                                running),
                  0);
    }
}

// A flight file on the command line that is missing, or a link to nothing:
// the user is told which file was not found. One program run per test: the
// display may still be resetting after a run's last window.
class MissingFlightFile : public LumerisdeskRun, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MissingFlightFile, IsNotified)
{
    const QString missing = homePath(QStringLiteral("nowhere/flight.ekvo"));
    QString path = missing;
    if (GetParam()) {
        path = homePath(QStringLiteral("dangling.ekvo"));
        // A link may be made to a target that does not exist, which is the case wanted here: the
        // name is present in the folder, but opening it finds nothing.
        ASSERT_TRUE(QFile::link(missing, path));
    }
    QStringList shown;
    const int code = run({path}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        for (const auto& notification : korv::VeldraProvider::get()->notifications()->notifications())
            shown << notification->data().title() + QStringLiteral(" | ") + notification->data().message();
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The message has to name the path as it was given on the command line. For the dangling link
    // that is the link itself and not the target it points to.
    EXPECT_TRUE(shown.contains(QStringLiteral("Could not open flight | Flight file not found: ") + path))
        << shown.join(QLatin1Char('\n')).toStdString();
    const QStringList lines = logLines();
    // Both texts have to stand on one line. Two separate searches could be met by different lines,
    // such as one that only repeats the path while trying to open it.
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&path](const QString& line) {
        return line.contains(QStringLiteral("Flight file not found:")) && line.contains(path);
    }));
    EXPECT_EQ(findLine(lines, QStringLiteral("- Found")), -1);
}

// Bool gives false and true, so the test runs twice, and the function below turns the parameter
// into the end of the test's name, such as IsNotified/DanglingLink, in place of a plain index.
INSTANTIATE_TEST_SUITE_P(CommandLine, MissingFlightFile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DanglingLink" : "Missing");
                         });

TEST_F(LumerisdeskRun, QuittingWhileAFlightOpensWaitsForItAndStartsNothingMore)
{
    // A newer drone's flight with a long packet log: the "open_flight" task
    // reads it a while, and the user quits as soon as the task runs.
    const QString flights = homePath(QStringLiteral("flights"));
    korv::FlightDescriptorData flight = korv::missionfixtures::generatedFlight(QDir(flights), 1);
    const QDir folder = QFileInfo(flight.ekvoFilePath()).absoluteDir();
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    ASSERT_TRUE(korv::FlightFileEnvelope::writeFixture(flight.ekvoFilePath(), flight));
    QString error;
    ASSERT_TRUE(korv::testing::FlightFixture::writePacketLog(flight.flightLogFilePath(), 20000, &error))
        << qPrintable(error);

    // The task is made outside the run and held by this pointer, so its state can still be read
    // once the program and its scheduler are gone.
    korv::TaskPtr held = korv::Task::create();
    held->info()->setInfo(QStringLiteral("Held"), QString(), QStringLiteral("held_task"), false);
    held->info()->setResources(100.0);
    korv::TaskInfoPtr opening;
    const int code = run({flight.ekvoFilePath()}, [&](QApplication&) {
        korv::TaskScheduler* scheduler = korv::VeldraProvider::get()->tasks();
        // The result of the wait is not used: if the task is never seen running, the pointer stays
        // null and the ASSERT after the run reports it. Keeping the task's info here also allows
        // its final state to be read then.
        spinUntil([&] {
            for (const korv::TaskPtr& task : scheduler->tasks()) {
                if (task->info()->id() == QLatin1String("open_flight") &&
                    task->info()->state() == korv::Tasks::Running)
                    opening = task->info();
            }
            return !opening.isNull();
        });
        // Needs the whole capacity: waits while the flight opens.
        scheduler->addTask(held, 0);
        // Returning at once starts the shutdown while the flight is still being read, which is the
        // moment under test.
        return 0;
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(opening) << "the flight never started to open";
    EXPECT_TRUE(opening->isFinished()) << "the program ended while the flight was still opening";
    // When the opening task ends, the capacity that the held task waits for becomes free. It would
    // start then if the scheduler still handed out work, so Waiting shows that nothing was started
    // during the shutdown.
    EXPECT_EQ(held->info()->state(), korv::Tasks::Waiting) << "a task started after the scheduler stopped";
    expectInOrder(logLines(), {QStringLiteral("Exiting..."), QStringLiteral("- Close all flights"),
                               QStringLiteral("- Save settings"), QStringLiteral("- Stop scheduler"),
                               QStringLiteral("- Free memory"), QStringLiteral("Good bye")});
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

/// The paths the flight database holds, read by the sqlite3 tool.
QStringList storedPaths(const QString& database)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database, QStringLiteral("SELECT path FROM flight ORDER BY path")});
    // A tool that does not start, hangs or fails gives a text that is no path, so it matches no
    // expected list. Inside spinUntil this just means another try.
    if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
        return {QStringLiteral("<sqlite3 failed>")};
    return QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QFileDialog* openFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only a visible dialog counts, as the list of top-level widgets can also hold hidden
        // ones.
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST_F(LumerisdeskRun, RelocatesAMissingFlightFileThroughTheFileDialog)
{
    const QString database = dataPath(QStringLiteral("db/flights.sqlite"));
    const QString flights = homePath(QStringLiteral("flights"));
    const QString missing = flights + QStringLiteral("/gone/my flight.ekvo");
    QString chosen;
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
        // The database is filled and closed within this block, before the program opens the same
        // file.
        korv::FlightDatabase store(database);
        ASSERT_TRUE(QDir().mkpath(flights));
        ASSERT_EQ(korv::missionfixtures::generateFlights(QDir(flights), 1, &store), 1);
        const QStringList paths = store.listFlights().isEmpty() ? QStringList()
                                                                 : QStringList{store.listFlights().first().ekvoFilePath()};
        ASSERT_EQ(paths.size(), 1);
        chosen = QFileInfo(paths.first()).absolutePath() + QStringLiteral("/my flight.ekvo");
        ASSERT_TRUE(QFile::rename(paths.first(), chosen));
        // The file is renamed first and the database is then pointed at a path that was never
        // made. So the record is stale while the flight itself exists under the chosen name, ready
        // to be picked in the dialog.
        ASSERT_TRUE(store.relocateFlight(paths.first(), missing));
    }
    ASSERT_EQ(storedPaths(database), QStringList{missing});

    QStringList filters;
    QString folder;
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        // The signal is emitted directly, in place of the screen that would ask for it. The emit
        // has to return before the wait below can start, so the dialog must not block inside it.
        emit korv::VeldraProvider::get()->askRelocateFlight(missing);
        QFileDialog* dialog = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (dialog = openFileDialog()) != nullptr; }));
        if (!dialog)
            return 2;
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        dialog->selectFile(chosen);
        // accept is protected in QFileDialog, so it is called by name through the meta-object,
        // with the same effect as pressing the dialog's button.
        QMetaObject::invokeMethod(dialog, "accept");
        EXPECT_TRUE(spinUntil([&] { return storedPaths(database) == QStringList{chosen}; }));
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Qt splits the patterns of a name filter at spaces, so "my flight.ekvo" would be taken as the
    // two patterns "my" and "flight.ekvo". The expected filter has a * in place of the space,
    // which still matches the name.
    EXPECT_EQ(filters, QStringList{QStringLiteral("Flight (my*flight.ekvo)")});
    // The missing file's own folder, "gone", does not exist, so the dialog is expected in the
    // folder above it, the nearest one that does.
    EXPECT_EQ(folder, flights);
    EXPECT_EQ(storedPaths(database), QStringList{chosen});
    EXPECT_GE(findLine(logLines(), QStringLiteral("Relocate flight: ") + missing + QStringLiteral(" -> ") + chosen), 0);
}

} // namespace

// No QApplication is made here: each run of the program makes its own, and Qt allows only one at a
// time in a process.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
