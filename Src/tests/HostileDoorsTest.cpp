// The program started as users start it, on the test's own display, with a
// hostile thing where it expects a file: a named pipe, a link to /dev/zero,
// a folder, a dangling link. Each stands, in turn, as the file named on the
// command line, as the user file, as the flight file of a library row, and
// as the thumbnail, the thermal metadata and the log of the flight opened
// from the command line. The program must start ("Running..."), stop ("Good
// bye", and end) once its window is closed, and keep its memory under the
// idle program's and 256 MiB more. The times are held to those of the same
// run with nothing hostile around, made first in each test on the machine
// as it is loaded then: a hostile door adds at most 10 s to the start and 5 s
// to the close.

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
};

using veldratest::Hostile;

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
    bool running = false;
    /// From the start to "Running...".
    qint64 startMs = -1;
    bool goodBye = false;
    /// From the window's close to "Good bye".
    qint64 closeMs = -1;
    bool ended = false;
    qint64 peakBytes = -1;
    QString log;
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
        case Door::UserFile:
            ASSERT_TRUE(veldratest::makeHostile(user, m_kind));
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
        }
        if (opensTheFlight(m_door))
            m_argument = data.ekvoFilePath();
    }

    QString logText() const
    {
        QFile file(dataPath(QStringLiteral("logs/lumeris.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Starts the program, waits for it to run and show its window, closes
    /// the window with its own button and waits for the program to end.
    Outcome run()
    {
        Outcome run;
        m_program.setProcessEnvironment(m_environment);
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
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
        // The door is tried by then: the flight's log and metadata are read
        // by the open task, whose end the drone-model reader logs.
        if (shown && (m_door == Door::Log || m_door == Door::ThermalMetadata))
            pollUntil([&] {
                return logText().contains(m_door == Door::Log ? QLatin1String("Flight log of no known kind")
                                                              : QLatin1String("Thermal metadata not read"));
            }, WaitMs);
        run.peakBytes = veldratest::processMemory(m_program.processId(), "VmHWM:");
        if (shown) {
            // A click that comes before the window takes clicks is lost:
            // click again until the program says it is ending.
            for (int tries = 0; tries < 20 && !logText().contains(QStringLiteral("Exiting...")); ++tries) {
                clickCloseButton(window);
                pollUntil([&] { return logText().contains(QStringLiteral("Exiting...")); }, 3000);
            }
            run.goodBye = pollUntil([&] { return logText().contains(QStringLiteral("Good bye")); }, WaitMs);
            run.ended = m_program.waitForFinished(WaitMs);
        }
        run.log = logText();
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
};

struct DoorCase
{
    const char* name;
    Door door;
};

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

/// Runs the program with `door` made `kind`; prints what it measured.
Outcome hostileRun(const DoorCase& door, Hostile kind)
{
    ProgramRun hostile(door.door, kind);
    hostile.prepare();
    const Outcome run = hostile.run();
    std::cout << door.name << ", " << veldratest::hostileName(kind) << ": running after " << run.startMs
              << " ms, good bye " << run.closeMs << " ms after the close, peak " << run.peakBytes / 1048576.0
              << " MiB" << std::endl;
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
    for (const Hostile kind : veldratest::AllHostile) {
        SCOPED_TRACE(veldratest::hostileName(kind));
        Outcome run = hostileRun(GetParam(), kind);
        // On a heavily loaded machine one start can take twice as long as
        // the next. A late start is measured again, twice at most, beside a
        // new run of the intact program: a door that holds the start up
        // holds it up every time.
        for (int again = 0; again < 2 && measured && run.running && run.startMs > intact.startMs + MoreStartMs;
             ++again) {
            std::cout << "late: measured again" << std::endl;
            intact = intactRun(referenceDoor);
            run = hostileRun(GetParam(), kind);
        }
        // Within 10 s of the start and 5 s of the close, beyond what the
        // program takes with nothing hostile on this machine now.
        EXPECT_TRUE(run.running) << qPrintable(run.log);
        EXPECT_TRUE(run.goodBye) << qPrintable(run.log);
        EXPECT_GE(run.closeMs, 0);
        EXPECT_TRUE(run.ended);
        EXPECT_GT(run.peakBytes, 0);
        if (measured) {
            EXPECT_LE(run.startMs, intact.startMs + MoreStartMs);
            EXPECT_LE(run.closeMs, intact.closeMs + 5000);
            EXPECT_LE(run.peakBytes, idle.peakBytes + MoreMemory);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, HostileDoors,
                         ::testing::Values(DoorCase{"CommandLine", Door::CommandLine},
                                           DoorCase{"UserFile", Door::UserFile},
                                           DoorCase{"LibraryRow", Door::LibraryRow},
                                           DoorCase{"Thumbnail", Door::Thumbnail},
                                           DoorCase{"ThermalMetadata", Door::ThermalMetadata},
                                           DoorCase{"Log", Door::Log}),
                         [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

} // namespace
