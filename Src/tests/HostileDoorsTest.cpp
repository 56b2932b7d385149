// The program started as users start it, on the test's own display, with a
// hostile thing where it expects a file: a named pipe, a link to /dev/zero,
// a folder, a dangling link. Each stands, in turn, as the file named on the
// command line, as the user file, as the flight file of a library row, and
// as the thumbnail, the thermal metadata and the log of the flight opened
// from the command line. Where the program keeps a file of its own (both
// settings files and the organisation's beside them, the logging rules, the
// user file, the library and the analytics, crash-dump and logbook stores)
// stand, in turn, a pipe, links to a device node and to a file outside the
// program's folders, a dangling link, a folder and a sparse file of 1 GiB;
// beside them (SQLite's journals and write-ahead log beside stores that hold
// something, QSettings' lock files) and at the program's own log and the
// last run's, a pipe, a link to a file outside and a folder. The program
// must leave each as it was (a link to a regular file where it follows one:
// still leading there, nothing left beside), never open the pipe, and say
// once in its log and once in its window, naming the file, that it goes on
// without it. The program must start ("Running..."), stop ("Good bye", and
// end) once its window is closed, and keep its memory under the idle
// program's and 256 MiB more. The times are held to those of the same run
// with nothing hostile around, made first in each test on the machine as it
// is loaded then: a hostile door adds at most 10 s to the start and 5 s to
// the close. The run is followed on the program's standard error output,
// which holds every line of its log (and is all there is when its log is
// refused).

#include "ProgramWindow.h"

#include <ingest/FlightFileEnvelope.h>
#include <mission/FlightDatabase.h>
#include <robot/FlightDescriptorData.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/ProcessMemory.h>

#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace desktest;
using korv::FlightDescriptorData;

enum class Door
{
    Nothing,
    /// Nothing hostile, and the flight opened from the command line.
    IntactFlight,
    CommandLine,
    UserFile,
    LibraryRow,
    Thumbnail,
    ThermalMetadata,
    Log,
    ScreenSettings,
    ServiceSettings,
    OrganisationSettings,
    LoggingRules,
    FlightLibrary,
    AnalyticsStore,
    CrashDumpStore,
    LogbookStore,
    // The files beside the program's own: SQLite's journals and write-ahead
    // log beside stores that hold something, QSettings' lock files.
    FlightLibraryJournal,
    FlightLibraryWal,
    AnalyticsJournal,
    CrashDumpJournal,
    LogbookJournal,
    ServiceSettingsLock,
    ScreenSettingsLock,
    // The program's own log, and the last run's beside it.
    ProgramLog,
    PreviousProgramLog,
};

using veldratest::Hostile;

/// The program's own files, refused whole when they are anything but a
/// regular file (or nothing at all).
bool isOwnFile(Door door)
{
    return door == Door::UserFile || door >= Door::ScreenSettings;
}

/// Whether the door is a file SQLite, QSettings or the log keeps beside the
/// program's own, which is never used through a link.
bool isBeside(Door door)
{
    return door >= Door::FlightLibraryJournal;
}

/// Whether the program's own file is used through a link to a regular file
/// there: its settings (as dotfile managers keep them), the logging rules,
/// the user file and the stores.
bool followsLinks(Door door)
{
    return isOwnFile(door) && !isBeside(door);
}

/// Whether the door is one of the stores.
bool isStore(Door door)
{
    return door >= Door::FlightLibrary && door <= Door::LogbookStore;
}

/// Whether the program refuses that kind at that door: everything but a
/// regular file, or a link to one where links are followed. A store that
/// holds no database (a large sparse file, a linked file of text) is refused
/// once it is read.
bool refuses(Door door, Hostile kind)
{
    return kind != Hostile::OutsideFileLink || !followsLinks(door) || isStore(door);
}



void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// Whether the program is started with the flight's file, to open it.
bool opensTheFlight(Door door)
{
    return door == Door::IntactFlight || door == Door::Thumbnail || door == Door::ThermalMetadata || door == Door::Log;
}

/// What one run of the program showed.
struct Outcome
{
    /// The door could be made here (a device node cannot everywhere).
    bool made = true;
    bool running = false;
    /// From the start to "Running...".
    qint64 startMs = -1;
    bool goodBye = false;
    /// From the start to the main window on screen.
    qint64 windowMs = -1;
    /// From the window's close to "Good bye".
    qint64 closeMs = -1;
    bool ended = false;
    qint64 peakBytes = -1;
    QString log;
    /// A pipe at the door was opened.
    bool pipeOpened = false;
    /// What stood at the door and where its link led, and what the outside
    /// folder held, before the run and after it.
    QString before;
    QString after;
};

/// One run of the program in a home of its own.
class ProgramRun
{
public:
    static constexpr int WaitMs = 60000;

    explicit ProgramRun(Door door, Hostile kind) : m_door(door), m_kind(kind)
    {
        m_environment = programEnvironment(m_home.path());
    }

    ~ProgramRun()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    QString dataPath(const QString& relative) const
    {
        return QDir(m_home.path()).filePath(QStringLiteral(".local/share/Korvane/Lumeris/") + relative);
    }

    QString configPath(const QString& relative) const
    {
        return QDir(m_home.path()).filePath(QStringLiteral(".config/") + relative);
    }

    /// Where a link made at a door leads: a folder that is none of the
    /// program's.
    QString outsidePath() const { return QDir(m_home.path()).filePath(QStringLiteral("outside")); }

    /// The program's own file at the door; empty for the other doors.
    QString ownFile() const
    {
        switch (m_door) {
        case Door::UserFile:
            return dataPath(QStringLiteral("user.dat"));
        case Door::ScreenSettings:
            return configPath(QStringLiteral("Korvane/Lumeris.ini"));
        case Door::ServiceSettings:
            return configPath(QStringLiteral("Korvane/Lumeris.conf"));
        case Door::OrganisationSettings:
            return configPath(QStringLiteral("Korvane.conf"));
        case Door::LoggingRules:
            return configPath(QStringLiteral("Korvane/Lumeris/logging.rules"));
        case Door::FlightLibrary:
            return dataPath(QStringLiteral("db/flights.sqlite"));
        case Door::AnalyticsStore:
            return dataPath(QStringLiteral("db/analytics.sqlite"));
        case Door::CrashDumpStore:
            return dataPath(QStringLiteral("db/crashdump.sqlite"));
        case Door::LogbookStore:
            return dataPath(QStringLiteral("db/logbook.sqlite"));
        case Door::FlightLibraryJournal:
            return dataPath(QStringLiteral("db/flights.sqlite-journal"));
        case Door::FlightLibraryWal:
            return dataPath(QStringLiteral("db/flights.sqlite-wal"));
        case Door::AnalyticsJournal:
            return dataPath(QStringLiteral("db/analytics.sqlite-journal"));
        case Door::CrashDumpJournal:
            return dataPath(QStringLiteral("db/crashdump.sqlite-journal"));
        case Door::LogbookJournal:
            return dataPath(QStringLiteral("db/logbook.sqlite-journal"));
        case Door::ServiceSettingsLock:
            return configPath(QStringLiteral("Korvane/Lumeris.conf.lock"));
        case Door::ScreenSettingsLock:
            return configPath(QStringLiteral("Korvane/Lumeris.ini.lock"));
        case Door::ProgramLog:
            return dataPath(QStringLiteral("logs/lumeris.log"));
        case Door::PreviousProgramLog:
            return dataPath(QStringLiteral("logs/lumeris.previous.log"));
        default:
            return QString();
        }
    }

    /// What stands at the door, where a link leads to a regular file that
    /// the program may write through it: the link and its target, and that
    /// the target is a regular file. The outside folder holds nothing more.
    QString followedDoorState() const
    {
        const QString target = QFile::symLinkTarget(ownFile());
        return QStringLiteral("link to %1, a regular file: %2 / outside holds %3")
            .arg(target)
            .arg(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink())
            .arg(QDir(outsidePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .join(QLatin1Char(',')));
    }

    /// What stands at the door and where its link leads, and what the outside
    /// folder holds.
    QString doorState() const
    {
        if (m_kind == Hostile::OutsideFileLink && followsLinks(m_door))
            return followedDoorState();
        return veldratest::describe(ownFile()) + " / " + veldratest::describe(outsidePath());
    }

    /// Whether the door could be made here (a device node cannot everywhere).
    bool made() const { return m_made; }

    /// Lays out the home: a signed-in user, a flight folder whose thumbnail,
    /// thermal metadata and log are files, and the hostile thing at its door.
    void prepare()
    {
        const QString user = dataPath(QStringLiteral("user.dat"));
        writeFile(user, R"({"email":"","name":"Ada","uid":"local-ada"})");

        const QDir folder(QDir(m_home.path()).filePath(QStringLiteral("flights/f1")));
        FlightDescriptorData data(QStringLiteral("6b1f0c5e-1d2a-4c3b-8e4f-5a6b7c8d9e0f"));
        data.setMission(QStringLiteral("Tank"), QStringLiteral("Door"), 1, QDateTime::currentDateTimeUtc());
        data.setThumbnailFilePath(folder.filePath(QStringLiteral("thumb.jpg")));
        data.setThermalVideoMetaDataFilePath(folder.filePath(QStringLiteral("thermal.bin")));
        data.setFlightLogFilePath(folder.filePath(QStringLiteral("flight.kvn")));
        data.setEkvoFilePath(folder.filePath(QStringLiteral("f1.ekvo")));
        writeFile(data.thumbnailFilePath(), "not a picture");
        writeFile(data.thermalVideoMetaDataFilePath(), QByteArray(24, '\0'));
        writeFile(data.flightLogFilePath(), "not a log");
        ASSERT_TRUE(korv::FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));

        switch (m_door) {
        case Door::Nothing:
        case Door::IntactFlight:
            break;
        case Door::CommandLine:
            m_argument = QDir(m_home.path()).filePath(QStringLiteral("given.ekvo"));
            ASSERT_TRUE(veldratest::makeHostile(m_argument, m_kind));
            break;
        case Door::LibraryRow: {
            FlightDescriptorData row(QStringLiteral("2c9a7d1e-3f4b-4a5c-9d6e-7f8091a2b3c4"));
            row.setEkvoFilePath(QDir(m_home.path()).filePath(QStringLiteral("flights/row/row.ekvo")));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(row.ekvoFilePath()).absolutePath()));
            ASSERT_TRUE(veldratest::makeHostile(row.ekvoFilePath(), m_kind));
            korv::FlightDatabase database(dataPath(QStringLiteral("db/flights.sqlite")));
            ASSERT_TRUE(database.addFlight(row));
            break;
        }
        case Door::Thumbnail:
            ASSERT_TRUE(veldratest::makeHostile(data.thumbnailFilePath(), m_kind));
            break;
        case Door::ThermalMetadata:
            ASSERT_TRUE(veldratest::makeHostile(data.thermalVideoMetaDataFilePath(), m_kind));
            break;
        case Door::Log:
            ASSERT_TRUE(veldratest::makeHostile(data.flightLogFilePath(), m_kind));
            break;
        default: {
            // The program's own files (the user file among them): their
            // folders exist, as after a first run.
            const QString file = ownFile();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()) && QDir().mkpath(outsidePath()));
            prepareBeside(file);
            if (!veldratest::makeHostile(file, m_kind, outsidePath())) {
                ASSERT_EQ(m_kind, Hostile::DeviceLink) << "cannot be made";
                m_made = false;
            }
            // Private already, as the program keeps its data folders and the
            // file of its user (it makes them so at every start).
            if (m_kind == Hostile::Folder && file.startsWith(dataPath(QString()))) {
                ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner));
            }
            if (m_kind == Hostile::Huge && m_door == Door::UserFile) {
                ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            }
            break;
        }
        }
        if (opensTheFlight(m_door))
            m_argument = data.ekvoFilePath();
    }

    /// What stands beside a file the door is beside: a store that holds a
    /// row (SQLite looks for a journal to roll back only beside a store that
    /// is not empty), or the last run's log.
    void prepareBeside(const QString& file)
    {
        if (m_door == Door::PreviousProgramLog) {
            writeFile(dataPath(QStringLiteral("logs/lumeris.log")), "the last run\n");
            return;
        }
        if (!file.contains(QLatin1String(".sqlite-")))
            return;
        const QString store = file.left(file.indexOf(QLatin1String(".sqlite-")) + 7);
        if (store.endsWith(QLatin1String("flights.sqlite"))) {
            FlightDescriptorData row(QStringLiteral("7d3e2f1a-0b4c-4d5e-8f6a-1b2c3d4e5f60"));
            row.setEkvoFilePath(QDir(m_home.path()).filePath(QStringLiteral("flights/kept/kept.ekvo")));
            korv::FlightDatabase database(store);
            ASSERT_TRUE(database.addFlight(row));
            return;
        }
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        ASSERT_FALSE(sqlite.isEmpty()) << "the sqlite3 command is not installed";
        QProcess tool;
        tool.start(sqlite, {store, QStringLiteral("CREATE TABLE kept (x); INSERT INTO kept VALUES (1);")});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0);
    }

    /// What the program logged: its standard error output, which holds every
    /// line of its log (and is all there is when its log is refused).
    QString logText() const
    {
        QFile file(QDir(m_home.path()).filePath(QStringLiteral("stderr.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Starts the program, waits for it to run and show its window, closes
    /// the window with its own button and waits for the program to end.
    Outcome run()
    {
        Outcome run;
        std::unique_ptr<veldratest::PipeWatch> watch;
        if (isOwnFile(m_door)) {
            run.before = doorState();
            if (m_kind == Hostile::Pipe)
                watch = std::make_unique<veldratest::PipeWatch>(ownFile());
        }
        // The notifications shown in the window are logged too.
        m_environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("notifications.default.debug=true"));
        m_program.setProcessEnvironment(m_environment);
        m_program.setStandardErrorFile(QDir(m_home.path()).filePath(QStringLiteral("stderr.txt")));
        QElapsedTimer clock;
        clock.start();
        m_program.start(QStringLiteral(LUMERISDESK_PROGRAM),
                        m_argument.isEmpty() ? QStringList() : QStringList{m_argument});
        if (!m_program.waitForStarted())
            return run;
        run.running = pollUntil([&] { return logText().contains(QStringLiteral("Running...")); }, WaitMs);
        run.startMs = clock.elapsed();
        QString window;
        const bool shown = run.running && pollUntil([&] {
            window = findWindow(QStringLiteral("^Lumeris$"), true);
            return !window.isEmpty() && logText().contains(QStringLiteral("Update page"));
        }, WaitMs);
        if (shown)
            run.windowMs = clock.elapsed();
        // The door is tried by then: the flight's log and metadata are read
        // by the open task, whose end the drone-model reader logs.
        if (shown && (m_door == Door::Log || m_door == Door::ThermalMetadata))
            pollUntil([&] {
                return logText().contains(m_door == Door::Log ? QLatin1String("Flight log of no known kind")
                                                              : QLatin1String("Thermal metadata not read"));
            }, WaitMs);
        run.peakBytes = veldratest::processMemory(m_program.processId(), "VmHWM:");
        if (shown) {
            clickCloseButtonUntil(window, [&] { return logText().contains(QStringLiteral("Exiting...")); });
            run.goodBye = pollUntil([&] { return logText().contains(QStringLiteral("Good bye")); }, WaitMs);
            run.ended = m_program.waitForFinished(WaitMs);
        }
        run.log = logText();
        if (isOwnFile(m_door)) {
            run.after = doorState();
            run.pipeOpened = watch && watch->opened();
        }
        // From the window's close (the event loop's end) to "Good bye", by
        // the log's own clock.
        const QDateTime exiting = loggedAt(run.log, QStringLiteral("Exiting..."));
        const QDateTime goodBye = loggedAt(run.log, QStringLiteral("Good bye"));
        if (exiting.isValid() && goodBye.isValid())
            run.closeMs = exiting.msecsTo(goodBye);
        return run;
    }

    /// When the first log line holding `text` was written; invalid when none.
    static QDateTime loggedAt(const QString& log, const QString& text)
    {
        for (const QString& line : log.split(QLatin1Char('\n'))) {
            if (line.contains(text))
                return QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
        }
        return {};
    }

private:
    Door m_door;
    Hostile m_kind;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_program;
    QString m_argument;
    bool m_made = true;
};

struct DoorCase
{
    const char* name;
    Door door;
    /// What stands at the door in turn.
    std::vector<Hostile> kinds = {std::begin(veldratest::AllHostile), std::end(veldratest::AllHostile)};
};

const std::vector<Hostile> ownFileKinds{std::begin(veldratest::OwnFileHostile), std::end(veldratest::OwnFileHostile)};
/// What is tried beside the program's own files.
const std::vector<Hostile> besideKinds{Hostile::Pipe, Hostile::OutsideFileLink, Hostile::Folder};

class HostileDoors : public ::testing::TestWithParam<DoorCase>
{
protected:
    void SetUp() override
    {
        for (const char* program : {"xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
    }
};

/// Runs the program with nothing hostile around; checks that it ran and
/// stopped.
Outcome intactRun(Door door)
{
    ProgramRun program(door, Hostile::Pipe);
    program.prepare();
    const Outcome run = program.run();
    EXPECT_TRUE(run.running && run.goodBye && run.ended)
        << "running " << run.running << ", good bye " << run.goodBye << ", ended " << run.ended << "\n"
        << qPrintable(run.log);
    std::cout << (door == Door::Nothing ? "idle program" : "intact flight") << ": running after " << run.startMs
              << " ms, good bye " << run.closeMs << " ms after the close, peak " << run.peakBytes / 1048576.0
              << " MiB" << std::endl;
    return run;
}

/// The notices shown in the window (as the notification centre logs them)
/// that tell of the program's own file `file`.
QStringList noticesNaming(const QString& log, const QString& file)
{
    QStringList naming;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Notification:")) && line.contains(QLatin1String("File of the program left alone"))
            && line.contains(file))
            naming << line.section(QLatin1Char(' '), 3);
    }
    return naming;
}

/// The warnings of the log that name `file`.
QStringList warningsNaming(const QString& log, const QString& file)
{
    QStringList naming;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(" warning ")) && line.contains(file))
            naming << line.section(QLatin1Char(' '), 3);
    }
    return naming;
}

/// Runs the program with `door` made `kind`; prints what it measured (for
/// the program's own files, also what the user was told). Answers an
/// outcome that did not run when the door cannot be made here.
Outcome hostileRun(const DoorCase& door, Hostile kind, QString* ownFile = nullptr)
{
    ProgramRun hostile(door.door, kind);
    hostile.prepare();
    if (!hostile.made()) {
        std::cout << door.name << ", " << veldratest::hostileName(kind) << ": cannot be made here" << std::endl;
        Outcome none;
        none.made = false;
        return none;
    }
    const Outcome run = hostile.run();
    const QString file = hostile.ownFile();
    if (ownFile)
        *ownFile = file;
    std::cout << door.name << ", " << veldratest::hostileName(kind) << ": running after " << run.startMs
              << " ms, window after " << run.windowMs << " ms, good bye " << run.closeMs
              << " ms after the close, peak " << run.peakBytes / 1048576.0 << " MiB";
    if (!file.isEmpty()) {
        const QStringList told = warningsNaming(run.log, file);
        std::cout << ", told: " << qPrintable(told.isEmpty() ? QStringLiteral("nothing") : told.join(QStringLiteral(" | ")))
                  << ", in the window: " << noticesNaming(run.log, file).size()
                  << ", left as it was: " << (run.before == run.after ? "yes" : "no");
    }
    std::cout << std::endl;
    return run;
}

TEST_P(HostileDoors, TheProgramStartsStopsAndKeepsItsMemory)
{
    // The idle program, on this machine as it is loaded now; and, where the
    // door is in the flight opened at start, that flight intact: the times
    // the hostile runs are held to.
    const Door referenceDoor = opensTheFlight(GetParam().door) ? Door::IntactFlight : Door::Nothing;
    const Outcome idle = intactRun(Door::Nothing);
    Outcome intact = referenceDoor == Door::IntactFlight ? intactRun(Door::IntactFlight) : idle;
    ASSERT_FALSE(HasFailure());

    constexpr qint64 MoreStartMs = 10000;
    constexpr qint64 MoreMemory = qint64(256) << 20;
    const bool measured = !veldratest::underAddressSanitizer;
    for (const Hostile kind : GetParam().kinds) {
        SCOPED_TRACE(veldratest::hostileName(kind));
        QString ownFile;
        Outcome run = hostileRun(GetParam(), kind, &ownFile);
        if (!run.made)
            continue;
        // On a heavily loaded machine one start can take twice as long as
        // the next. A late start is measured again, twice at most, beside a
        // new run of the intact program: a door that holds the start up
        // holds it up every time.
        for (int again = 0; again < 2 && measured && run.running && run.startMs > intact.startMs + MoreStartMs;
             ++again) {
            std::cout << "late: measured again" << std::endl;
            intact = intactRun(referenceDoor);
            run = hostileRun(GetParam(), kind, &ownFile);
        }
        // Within 10 s of the start and 5 s of the close, beyond what the
        // program takes with nothing hostile on this machine now.
        EXPECT_TRUE(run.running) << qPrintable(run.log);
        EXPECT_TRUE(run.goodBye) << qPrintable(run.log);
        EXPECT_GE(run.closeMs, 0);
        EXPECT_TRUE(run.ended);
        EXPECT_GT(run.peakBytes, 0);
        if (!ownFile.isEmpty()) {
            // Left exactly as it was, with nothing made beside it or where
            // a link leads; a pipe never opened; a refusal told once.
            EXPECT_EQ(run.after.toStdString(), run.before.toStdString());
            EXPECT_FALSE(run.pipeOpened) << "the pipe was opened";
            // A refusal is told in the log and in the window, once each; a
            // file used is told of in the window not at all.
            if (refuses(GetParam().door, kind)) {
                EXPECT_EQ(warningsNaming(run.log, ownFile).size(), 1) << qPrintable(run.log);
            }
            EXPECT_EQ(noticesNaming(run.log, ownFile).size(), refuses(GetParam().door, kind) ? 1 : 0)
                << qPrintable(run.log);
        }
        if (measured) {
            EXPECT_LE(run.startMs, intact.startMs + MoreStartMs);
            EXPECT_LE(run.closeMs, intact.closeMs + 5000);
            EXPECT_LE(run.peakBytes, idle.peakBytes + MoreMemory);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, HostileDoors,
                         ::testing::Values(DoorCase{"CommandLine", Door::CommandLine},
                                           DoorCase{"UserFile", Door::UserFile,
                                                    {Hostile::Pipe, Hostile::ZeroLink, Hostile::Folder,
                                                     Hostile::DanglingLink, Hostile::DeviceLink,
                                                     Hostile::OutsideFileLink, Hostile::Huge}},
                                           DoorCase{"LibraryRow", Door::LibraryRow},
                                           DoorCase{"Thumbnail", Door::Thumbnail},
                                           DoorCase{"ThermalMetadata", Door::ThermalMetadata},
                                           DoorCase{"Log", Door::Log},
                                           DoorCase{"ScreenSettings", Door::ScreenSettings, ownFileKinds},
                                           DoorCase{"ServiceSettings", Door::ServiceSettings, ownFileKinds},
                                           DoorCase{"OrganisationSettings", Door::OrganisationSettings, ownFileKinds},
                                           DoorCase{"LoggingRules", Door::LoggingRules, ownFileKinds},
                                           DoorCase{"FlightLibrary", Door::FlightLibrary, ownFileKinds},
                                           DoorCase{"AnalyticsStore", Door::AnalyticsStore, ownFileKinds},
                                           DoorCase{"CrashDumpStore", Door::CrashDumpStore, ownFileKinds},
                                           DoorCase{"LogbookStore", Door::LogbookStore, ownFileKinds},
                                           DoorCase{"FlightLibraryJournal", Door::FlightLibraryJournal, besideKinds},
                                           DoorCase{"FlightLibraryWal", Door::FlightLibraryWal, {Hostile::Pipe}},
                                           DoorCase{"AnalyticsJournal", Door::AnalyticsJournal, {Hostile::Pipe}},
                                           DoorCase{"CrashDumpJournal", Door::CrashDumpJournal, {Hostile::Pipe}},
                                           DoorCase{"LogbookJournal", Door::LogbookJournal, {Hostile::Pipe}},
                                           DoorCase{"ServiceSettingsLock", Door::ServiceSettingsLock, besideKinds},
                                           DoorCase{"ScreenSettingsLock", Door::ScreenSettingsLock, besideKinds},
                                           DoorCase{"ProgramLog", Door::ProgramLog, besideKinds},
                                           DoorCase{"PreviousProgramLog", Door::PreviousProgramLog,
                                                    {Hostile::Folder, Hostile::OutsideFileLink}}),
                         [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

} // namespace
