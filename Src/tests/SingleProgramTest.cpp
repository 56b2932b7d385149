// One program per user account, as a user meets it: the program started as
// users start it, then started again on the same home (in this process,
// whose window is read): without a file, with a flight file to hand over,
// side by side, after the first was killed, and where the lock's place
// holds something else.
#include "ProgramRun.h"
#include "ProgramWindow.h"

#include <ingest/FlightFileEnvelope.h>
#include <missionfixtures/FlightGenerator.h>

#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <veldratest/HangGuard.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <memory>

namespace {

using namespace desktest;

/// What a start of the program in this process did.
struct Started
{
    int exitCode = -1;
    /// The text of the window it showed before its own, if any.
    QString told;
    /// Whether it reached its event loop (it ran).
    bool ran = false;
};

/// Every change and every open of a file in some folders while it lives
/// (inotify): "name: mask" a line.
class FolderWatch
{
public:
    explicit FolderWatch(const QStringList& folders) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString& folder : folders) {
            const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_ALL_EVENTS);
            if (watch >= 0)
                m_folders.insert(watch, folder);
        }
    }
    ~FolderWatch() { ::close(m_fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    qsizetype watched() const { return m_folders.size(); }

    QStringList events()
    {
        QStringList seen;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof(buffer));
            if (length <= 0)
                return seen;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len ? QString::fromLocal8Bit(event->name) : QString();
                seen << QStringLiteral("%1/%2: %3")
                            .arg(m_folders.value(event->wd), name)
                            .arg(event->mask, 0, 16);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    QHash<int, QString> m_folders;
};

class SecondStart : public LumerisdeskRun
{
protected:
    void SetUp() override
    {
        LumerisdeskRun::SetUp();
        // Programs killed here leave their temporary files behind, and Qt
        // makes its own runtime folder there when XDG_RUNTIME_DIR is unset:
        // a temporary folder inside the home, which goes with it.
        m_temporary = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(homePath(QStringLiteral("tmp"))));
        qputenv("TMPDIR", homePath(QStringLiteral("tmp")).toLocal8Bit());
    }

    void TearDown() override
    {
        if (m_temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_temporary);
        for (QProcess* program : {&m_first, &m_other}) {
            if (program->state() != QProcess::NotRunning) {
                ::kill(pid_t(program->processId()), SIGCONT);
                program->kill();
                program->waitForFinished();
            }
        }
    }

    QString runtimePath(const QString& name) const { return homePath(QStringLiteral("runtime/") + name); }

    QString logText() const
    {
        QFile file(dataPath(QStringLiteral("logs/lumeris.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Starts the program as users do, on this test's home, in a process
    /// of its own; what it writes is read (`said`) or passed on.
    void launch(QProcess& program, bool read, QProcessEnvironment environment, const QStringList& arguments = {})
    {
        environment.insert(QStringLiteral("TMPDIR"), homePath(QStringLiteral("tmp")));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(read ? QProcess::MergedChannels : QProcess::ForwardedChannels);
        program.start(QStringLiteral(LUMERISDESK_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted());
    }

    /// What the program has written so far (it was started to be read).
    static QByteArray said(QProcess& program)
    {
        program.waitForReadyRead(20);
        return program.readAll();
    }

    /// Starts the first program and waits until it runs.
    void startFirst()
    {
        launch(m_first, false, programEnvironment(m_home.path()));
        ASSERT_TRUE(pollUntil([&] { return logText().contains(QStringLiteral("Running...")); }))
            << qPrintable(logText());
    }

    /// Starts the program again, in this process: the window it shows
    /// first is read and closed as a user does.
    Started startAgain(const QStringList& arguments)
    {
        QByteArrayList bytes;
        for (const QString& argument : arguments)
            bytes << QFile::encodeName(argument);
        return startAgainWithBytes(bytes);
    }

    /// The same with arguments as the system gives them, byte for byte.
    Started startAgainWithBytes(const QByteArrayList& arguments)
    {
        Started start;
        start.exitCode = runWithBytes(
            arguments,
            [&start](QApplication&) {
                start.ran = true;
                return 0;
            },
            [&start](QApplication& app) {
                auto* poll = new QTimer(&app);
                QObject::connect(poll, &QTimer::timeout, poll, [&start] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        start.told = box->text();
                        box->accept();
                    }
                });
                poll->start(20);
            });
        return start;
    }

    /// A flight file of its own under the home; answers its path.
    QString writeFlight()
    {
        const korv::FlightDescriptorData flight =
            korv::missionfixtures::generatedFlight(QDir(homePath(QStringLiteral("flights"))), 1);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(flight.ekvoFilePath()).absolutePath()));
        EXPECT_TRUE(korv::FlightFileEnvelope::writeFixture(flight.ekvoFilePath(), flight));
        return flight.ekvoFilePath();
    }

    QProcess m_first;
    QProcess m_other;
    QByteArray m_temporary;
};

// A second start says in a window that the program runs already and ends,
// before its event loop and without touching anything of the first's: no
// file or folder of the program's own is opened, made or changed (the
// first is held still meanwhile, so that only the second could), and the
// first's log tells of one start only.
TEST_F(SecondStart, ASecondStartSaysSoAndTouchesNothingOfTheFirst)
{
    startFirst();
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("Korvane-Lumeris.lock"))));
    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGSTOP), 0);
    QStringList folders{homePath(QStringLiteral(".config")), homePath(QStringLiteral(".config/Korvane")),
                        homePath(QStringLiteral(".config/Korvane/Lumeris")), dataPath(QString()),
                        dataPath(QStringLiteral("db")), dataPath(QStringLiteral("logs"))};
    FolderWatch watch(folders);
    ASSERT_GE(watch.watched(), 4);

    const Started second = startAgain({});
    QStringList touched;
    const QString lock = QDir::cleanPath(dataPath(QStringLiteral("Korvane-Lumeris.lock")));
    for (const QString& event : watch.events()) {
        // In the settings folder that all programs share, only the program's own.
        if (event.startsWith(homePath(QStringLiteral(".config/"))) && !event.contains(QStringLiteral("Korvane")))
            continue;
        // The lock is read: that is how a start finds the program running.
        const qsizetype colon = event.lastIndexOf(QStringLiteral(": "));
        if (QDir::cleanPath(event.left(colon)) == lock
            && (event.mid(colon + 2).toUInt(nullptr, 16) & ~(IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE)) == 0)
            continue;
        touched << event;
    }
    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGCONT), 0);

    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.ran);
    EXPECT_EQ(second.told, QStringLiteral("Lumeris is already running: only one runs at a time, so that two never "
                                          "change the same flights. Its window is open."));
    EXPECT_TRUE(touched.isEmpty()) << qPrintable(touched.join(QLatin1Char('\n')));
    EXPECT_EQ(logText().count(QStringLiteral("Lumeris started")), 1);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("logs/lumeris.previous.log"))));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// A flight file given to a second start (by a path relative to where it
// was started) is handed to the running program, which opens it; the
// second says so. When the running program does not answer (held still
// here), the second says the file could not be handed over, and fails.
TEST_F(SecondStart, AFlightFileGivenToASecondStartOpensInTheFirst)
{
    const QString flight = writeFlight();
    startFirst();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(flight).absolutePath()));
    const Started second = startAgain({QFileInfo(flight).fileName()});
    QDir::setCurrent(previous);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.ran);
    EXPECT_EQ(second.told, QStringLiteral("Lumeris is already running: the flight file %1 opens in its window.")
                               .arg(flight));
    EXPECT_TRUE(pollUntil([&] {
        return logText().contains(QStringLiteral("Flight file handed over by a later start: \"%1\"").arg(flight))
            && logText().contains(QStringLiteral("Adding and opening unknown flight"));
    })) << qPrintable(logText());

    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGSTOP), 0);
    const Started unanswered = startAgain({flight});
    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGCONT), 0);
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_FALSE(unanswered.ran);
    EXPECT_EQ(unanswered.told, QStringLiteral("Lumeris is already running, and the flight file %1 could not be "
                                              "handed to it: open it from its window.")
                                   .arg(flight));
}

// Two starts side by side: one runs, the other says that it runs already.
TEST_F(SecondStart, TwoStartsSideBySideRunOne)
{
    launch(m_first, true, programEnvironment(m_home.path()));
    launch(m_other, true, programEnvironment(m_home.path()));
    QByteArray output[2];
    QProcess* refused = nullptr;
    EXPECT_TRUE(pollUntil([&] {
        for (int i = 0; i < 2; ++i) {
            QProcess* program = i == 0 ? &m_first : &m_other;
            output[i] += said(*program);
            if (!refused && output[i].contains("Lumeris is already running"))
                refused = program;
        }
        return refused && logText().contains(QStringLiteral("Running..."));
    })) << output[0].constData() << output[1].constData() << qPrintable(logText());
    EXPECT_EQ(logText().count(QStringLiteral("Lumeris started")), 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ((refused == &m_first ? m_other : m_first).state(), QProcess::Running);
}

// A program that was killed leaves its lock (and its socket): the next
// start takes both over and runs, and hears later starts.
TEST_F(SecondStart, AKilledProgramsLockIsTakenOver)
{
    startFirst();
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished());
    const QString lock = dataPath(QStringLiteral("Korvane-Lumeris.lock"));
    const QString socket = dataPath(QStringLiteral("Korvane-Lumeris.socket"));
    ASSERT_TRUE(QFileInfo::exists(lock));
    ASSERT_TRUE(QFileInfo::exists(socket));

    bool heard = false;
    const int code = run({}, [&](QApplication&) {
        QLocalSocket peer;
        peer.connectToServer(socket);
        heard = peer.waitForConnected(10000);
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(heard);
    EXPECT_EQ(logText().count(QStringLiteral("Running...")), 1) << "the second run's log";
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock goes with its program";
}

// Where the lock's place holds a named pipe, the start says that it cannot
// tell whether the program runs, ends without opening the pipe, and makes
// nothing of the program's own.
TEST_F(SecondStart, ALockPlaceThatIsNoFileIsNeverOpened)
{
    ASSERT_TRUE(QDir().mkpath(dataPath(QString())));
    ASSERT_EQ(::chmod(QFile::encodeName(dataPath(QString())).constData(), 0700), 0);
    const QString lock = dataPath(QStringLiteral("Korvane-Lumeris.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    veldratest::HangGuard guard({lock});
    const Started start = startAgain({});
    EXPECT_TRUE(guard.done()) << "the pipe was opened";
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_FALSE(start.ran);
    EXPECT_EQ(start.told, QStringLiteral("Lumeris cannot tell whether it is already running: %1 is a named pipe, "
                                         "not a regular file.\nIt does not start, so that two never change the "
                                         "same flights.")
                              .arg(lock));
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral(".config/Korvane"))));
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("logs"))));
}

// A start with a runtime folder (XDG_RUNTIME_DIR set) and one without it
// (`su`, cron, some ssh sessions) find each other, whichever comes first:
// the lock is kept beside the library it guards, in the program's own data
// folder, which is its user's alone; the later start says that the program
// runs and hands it its file. Nothing of it is in the runtime folder.
class StartsInTwoEnvironments : public SecondStart, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StartsInTwoEnvironments, FindEachOther)
{
    const bool firstHasRuntimeFolder = GetParam();
    const QString flight = writeFlight();
    if (!firstHasRuntimeFolder)
        qunsetenv("XDG_RUNTIME_DIR");
    const QString lock = dataPath(QStringLiteral("Korvane-Lumeris.lock"));
    QByteArray output;
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(QFileInfo::exists(lock));
        struct stat status{};
        EXPECT_EQ(::stat(QFile::encodeName(dataPath(QString())).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        QProcessEnvironment environment = programEnvironment(m_home.path());
        if (firstHasRuntimeFolder)
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        launch(m_other, true, environment, {flight});
        EXPECT_TRUE(spinUntil([&] {
            output += said(m_other);
            return output.contains("Lumeris is already running") && logText().contains(
                QStringLiteral("Flight file handed over by a later start: \"%1\"").arg(flight));
        })) << output.constData() << qPrintable(logText());
        m_other.kill();
        m_other.waitForFinished();
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(output.contains("the flight file " + QFile::encodeName(flight) + " opens in its window"))
        << output.constData();
    EXPECT_EQ(logText().count(QStringLiteral("Lumeris started")), 1);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("logs/lumeris.previous.log"))));
    EXPECT_FALSE(QFileInfo::exists(lock));
    for (const char* name : {"Korvane-Lumeris.lock", "Korvane-Lumeris.socket"})
        EXPECT_FALSE(QFileInfo::exists(runtimePath(QString::fromLatin1(name)))) << name;
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, StartsInTwoEnvironments, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FirstWithOne" : "FirstWithoutOne";
                         });

// A file handed to the running program is looked at as the first start
// looks at its own, before it answers: one whose path is not UTF-8 text, or
// that is not there, is not opened, and the later start says what the
// running program found (and fails). A path holding a line break is logged
// on one line, quoted.
TEST_F(SecondStart, AHandedFileIsCheckedBeforeTheAnswer)
{
    const QString flight = writeFlight();
    const QByteArray unnamed = QFile::encodeName(homePath(QStringLiteral("flights/"))) + "caf\xe9.ekvo";
    // Qt cannot remove what it cannot name: so that the test's home goes whole.
    const auto removeUnnamed = qScopeGuard([&unnamed] { ::unlink(unnamed.constData()); });
    {
        QFile source(flight);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const int fd = ::open(unnamed.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    const QString missing = homePath(QStringLiteral("flights/missing.ekvo"));
    const QString twoLines = homePath(QStringLiteral("flights/two\nlines.ekvo"));
    ASSERT_TRUE(QFile::copy(flight, twoLines));
    startFirst();

    const Started notUtf8 = startAgainWithBytes({unnamed});
    EXPECT_EQ(notUtf8.exitCode, 1);
    EXPECT_FALSE(notUtf8.ran);
    const QString read = QFile::decodeName(unnamed);
    EXPECT_EQ(notUtf8.told,
              QStringLiteral("Lumeris is already running, and did not open the flight file: The path %1 holds bytes "
                             "that are not UTF-8 text (shown as \"\uFFFD\"): the program cannot open a file under "
                             "such a name. Rename the folder or the file so that its name is UTF-8 text, and open it "
                             "again.")
                  .arg(read));

    const Started notThere = startAgain({missing});
    EXPECT_EQ(notThere.exitCode, 1);
    EXPECT_EQ(notThere.told,
              QStringLiteral("Lumeris is already running, and did not open the flight file: Flight file not found: %1")
                  .arg(missing));

    const Started opened = startAgain({twoLines});
    EXPECT_EQ(opened.exitCode, 0);
    EXPECT_TRUE(pollUntil([&] {
        return logText().contains(QStringLiteral("Flight file handed over by a later start: \"%1\"")
                                      .arg(homePath(QStringLiteral("flights/two\\nlines.ekvo"))));
    })) << qPrintable(logText());
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("A flight file handed over is not opened:")), 2) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("Flight file not found:")), 1) << "only in the refusal: " << qPrintable(log);
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("lines.ekvo")))
            ADD_FAILURE() << "a log line split by the path: " << qPrintable(line);
    }
}

} // namespace
