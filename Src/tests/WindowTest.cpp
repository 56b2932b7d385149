// The program started as users start it, on the test's own display: its
// windows found and read with xdotool and xprop, typed into, screenshots of
// the whole screen, and closed with its own button.
#include "ProgramWindow.h"

#include <crashvault/CrashVaultDatabase.h>
#include <peers/PythonPeer.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace desktest;

// Each test runs the real program on a temporary home of its own. SetUp builds the environment and
// the logging rules there, a test adds services with setService and only then calls start().
// waitForWindows answers the main window's id, which typeIn and closeWithItsButton need. The
// program's progress is read from its log file under the same home, so most waits are polls of
// that text.
class LumerisdeskWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from this function at once, so nothing below is prepared, and the
        // test counts as skipped instead of failed.
        if (toolsMissing())
            GTEST_SKIP() << "xdotool, xprop or import is not installed";
        ASSERT_TRUE(m_home.isValid());
        m_environment = programEnvironment(m_home.path());
        // The tests type once the focus is where they type: the program
        // traces its focus changes on request.
        const QDir home(m_home.path());
        // QFile does not make missing directories, so opening the rules file would fail in the
        // fresh home without this.
        ASSERT_TRUE(home.mkpath(QStringLiteral(".config/Korvane/Lumeris")));
        QFile rules(home.filePath(QStringLiteral(".config/Korvane/Lumeris/logging.rules")));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        // typeIn waits for the focus lines this rule turns on. The file has to be written before
        // start().
        rules.write("lumerisdesk.focus.debug=true\n");
        rules.close();
    }

    void TearDown() override
    {
        // Reached with the program still running when a test stopped early at a failed ASSERT.
        // Waiting after the kill makes sure that nothing writes into the home while it is being
        // removed.
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    static bool toolsMissing()
    {
        for (const char* program : {"xdotool", "xprop", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return true;
        }
        return false;
    }

    void setService(const QString& key, const QString& value)
    {
        // QSettings writes its pending changes when it is destroyed, so the value is on disk once
        // this function returns. Call it before start(), as the tests do.
        QSettings settings(QDir(m_home.path()).filePath(QStringLiteral(".config/Korvane/Lumeris.conf")),
                           QSettings::IniFormat);
        settings.setValue(key, value);
    }

    void start()
    {
        m_program.setProcessEnvironment(m_environment);
        // The program's output goes straight to the test's own output, so its messages stand
        // beside the test's failures and no pipe has to be read.
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(LUMERISDESK_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted());
    }

    QString logText() const
    {
        QFile file(QDir(m_home.path()).filePath(QStringLiteral(".local/share/Korvane/Lumeris/logs/lumeris.log")));
        // A log that cannot be opened, such as before the program has made it, reads as empty. The
        // polls then take it as text that has not come yet.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool waitForLog(const QString& text, int timeoutMs = 60000)
    {
        // The whole log is searched at each poll, so a line written before the call counts too.
        return pollUntil([&] { return logText().contains(text); }, timeoutMs);
    }

    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(VELDRA_SCREENSHOTS_DIR));
        // Starting at -1 makes the check below fail unless tool() stores a zero here.
        int code = -1;
        tool(QStringLiteral("import"),
             {QStringLiteral("-window"), QStringLiteral("root"),
              QStringLiteral(VELDRA_SCREENSHOTS_DIR "/%1.png").arg(name)},
             &code);
        EXPECT_EQ(code, 0) << "screenshot " << qPrintable(name);
    }

    /// Waits for the splash, then for the main window; checks the main
    /// window's hints and state and that the splash goes. Answers the main
    /// window's id.
    QString waitForWindows()
    {
        // The splash is looked for first because it goes away by itself; the last check in this
        // function waits for exactly that.
        EXPECT_TRUE(pollUntil([] { return !findWindow(QStringLiteral("^Splash Window$"), false).isEmpty(); }))
            << "no splash window";
        QString main;
        EXPECT_TRUE(pollUntil([&] {
            main = findWindow(QStringLiteral("^Lumeris$"), true);
            return !main.isEmpty();
        })) << "no main window";
        // The ASSERT macros need a function returning void, so a timeout is handed on as an empty
        // id, which callers must check. Returning here also keeps xprop from being run without a
        // window.
        if (main.isEmpty())
            return main;
        const QString hints = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), main, QStringLiteral("WM_NORMAL_HINTS")});
        EXPECT_TRUE(hints.contains(QStringLiteral("minimum size: 1000 by 600"))) << qPrintable(hints);
        const QString state = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), main, QStringLiteral("_NET_WM_STATE")});
        EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                    state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")))
            << qPrintable(state);
        EXPECT_TRUE(pollUntil([] { return findWindow(QStringLiteral("^Splash Window$"), true).isEmpty(); }))
            << "the splash stayed";
        return main;
    }

    /// Gives the window the keyboard (no window manager runs here), then types
    /// the text and presses the keys, as a user at the keyboard does.
    void typeIn(const QString& window, const QStringList& keys, const QString& text)
    {
        tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        // The main view logs every page it shows and every change of the
        // focused item: type once a text field of the last page shown has
        // the keyboard. On a busy machine the first request can come before
        // the window takes the keyboard: ask again every second.
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        EXPECT_TRUE(pollUntil([&] {
            const QString log = logText();
            // Only focus lines after the last page change count. In a log with page 3, a focused
            // TextField and then page 1, the search starts at page 1 and finds nothing until a
            // field there has the focus. A second call on the same page passes at once, as the
            // earlier focus line still stands after that page.
            const qsizetype page = log.lastIndexOf(QStringLiteral("Update page"));
            if (page >= 0 && log.indexOf(QStringLiteral("activeFocusItem TextField"), page) >= 0)
                return true;
            if (sinceAsked.elapsed() > 1000) {
                // Giving the keyboard to the window that already has it sends
                // nothing: take it to the root window first, then back.
                tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), rootWindow()});
                tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
                sinceAsked.restart();
            }
            return false;
        }, 60000)) << "keyboard at window "
                     << qPrintable(tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")}))
                     << ", asked for " << qPrintable(window) << "\n"
                     << qPrintable(logText());
        // The text goes before the keys, so that Tab or Return acts on the field just filled. An
        // empty text only presses the keys.
        if (!text.isEmpty())
            tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        for (const QString& key : keys)
            tool(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    }

    /// Clicks the window's own close button (top right) and waits for the
    /// program to end; answers its exit code.
    int closeWithItsButton(const QString& window)
    {
        // The click helper is given the log's "Exiting..." as its sign of success, so a click that
        // had no effect is told from a slow shutdown, which the wait below covers.
        EXPECT_TRUE(clickCloseButtonUntil(window, [&] { return logText().contains(QStringLiteral("Exiting...")); }))
            << "the window's close button did not end the program";
        if (!m_program.waitForFinished(60000))
            return -1;
        // exitCode() means something only after a normal exit. A crash and a timeout both answer
        // -1, so a caller expecting 0 fails on either.
        return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
    }

    void expectOrderedLog(const QStringList& texts)
    {
        // The log is read once and searched forward. If "- Load flights" is found at 200, the next
        // text is looked for from 214 on, so other lines may stand between, but a text that
        // appears only earlier counts as missing.
        const QString log = logText();
        qsizetype at = 0;
        for (const QString& text : texts) {
            const qsizetype found = log.indexOf(text, at);
            EXPECT_GE(found, 0) << "missing in order: " << qPrintable(text) << "\n" << qPrintable(log);
            // Stop at the first gap: without a position for this text, the order of the later ones
            // cannot be judged.
            if (found < 0)
                return;
            at = found + text.size();
        }
    }

    // Members are destroyed in reverse order, so the home, declared first, outlives the process
    // that uses it.
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_program;
};

// Fragments in the order expectOrderedLog requires. The first one ends before the version number,
// so the list holds for any version.
const QStringList startLines{QStringLiteral("Lumeris started, version: "), QStringLiteral("- Loading settings"),
                             QStringLiteral("- Create data structures"),   QStringLiteral("- Create core back-end"),
                             QStringLiteral("- Create analytics"),         QStringLiteral("- Create login manager"),
                             QStringLiteral("- Setup reporting"),          QStringLiteral("- Load flights"),
                             QStringLiteral("- Load main view"),           QStringLiteral("Running...")};
const QStringList shutdownLines{QStringLiteral("Exiting..."),      QStringLiteral("- Close all flights"),
                                QStringLiteral("- Save settings"), QStringLiteral("- Stop scheduler"),
                                QStringLiteral("- Free memory"),   QStringLiteral("Good bye")};

TEST_F(LumerisdeskWindow, StartsWithTheLoginServiceLogsInAndClosesInOrder)
{
    korv::testing::PythonPeer login(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/login_stub.py"));
    ASSERT_TRUE(login.start()) << qPrintable(login.errorString());
    QString base = login.url(QString()).toString();
    // The setting gets the address without its final slash, however many the peer's URL ends with.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    setService(QStringLiteral("cloud/login/baseUrl"), base);
    start();
    const QString main = waitForWindows();
    ASSERT_FALSE(main.isEmpty());
    // The page must be up before the screenshot; the window alone can be there earlier.
    ASSERT_TRUE(waitForLog(QStringLiteral("Update page 3")));
    screenshot(QStringLiteral("lumerisdesk-login"));

    typeIn(main, {QStringLiteral("Tab")}, QStringLiteral("ann"));
    typeIn(main, {QStringLiteral("Return")}, QStringLiteral("secret word"));
    EXPECT_TRUE(waitForLog(QStringLiteral("Update page 1"))) << qPrintable(logText());
    // Read only after page 1 has been waited for, when the login request should already be
    // recorded.
    const QList<QJsonObject> requests = login.records();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.first().value(QStringLiteral("body")).toString().contains(QStringLiteral("\"ann\"")));
    screenshot(QStringLiteral("lumerisdesk-application"));

    EXPECT_EQ(closeWithItsButton(main), 0);
    // Checked after the program has ended, so the log holds the shutdown lines too. The search for
    // the password below covers the whole run for the same reason.
    expectOrderedLog(startLines + shutdownLines);
    EXPECT_FALSE(logText().contains(QStringLiteral("secret word")));
}

TEST_F(LumerisdeskWindow, WithoutIdentityProviderANameOpensALocalAccount)
{
    // No login service is set here, so a name and Return are enough to get from page 3 to page 1,
    // with no second field to fill.
    start();
    const QString main = waitForWindows();
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(waitForLog(QStringLiteral("Update page 3")));
    typeIn(main, {QStringLiteral("Return")}, QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(waitForLog(QStringLiteral("Update page 1"))) << qPrintable(logText());
    EXPECT_EQ(closeWithItsButton(main), 0);

    // Opened only after the program has closed, so this is what it leaves behind for the next
    // start.
    QFile user(QDir(m_home.path()).filePath(QStringLiteral(".local/share/Korvane/Lumeris/user.dat")));
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    const QByteArray stored = user.readAll();
    EXPECT_TRUE(stored.contains("Ada Lovelace")) << stored.constData();
    // Lower-casing first catches the word in any spelling of capitals.
    EXPECT_FALSE(stored.toLower().contains("password")) << stored.constData();
}

// The command line answered before the program makes anything: with a
// display, offscreen, and with no display at all, its output read through a
// pipe, again and again (the answer once raced the splash's loading).
struct CommandLineCase
{
    const char* name;
    const char* option;
    const char* answer;
};

// The two settings are independent: "offscreen" names a platform and takes the display away, while
// "no display" takes it away and leaves the platform to its default.
struct DisplayCase
{
    const char* name;
    const char* platform; // QT_QPA_PLATFORM; empty: the platform's default
    bool display;
};

/// The environment of a program run on a temporary HOME.
QProcessEnvironment environmentAt(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    // A platform set for the test run itself would otherwise reach the program and hide the
    // differences between the display cases.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

TEST(LumerisdeskCommandLine, HelpAndVersionAnswerWithoutAnyDisplay)
{
    const CommandLineCase options[] = {{"help", "--help", "Usage:"},
                                       {"short help", "-h", "[ekvo]"},
                                       {"version", "--version", "Lumeris "}};
    const DisplayCase displays[] = {{"the test's display", "", true},
                                    {"offscreen", "offscreen", false},
                                    {"no display", "", false}};
    // One home serves all 45 runs (3 displays, 3 options, 5 attempts), so a log or settings
    // directory left by a single run fails the last two checks.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const DisplayCase& display : displays) {
        QProcessEnvironment environment = environmentAt(home);
        // An empty platform leaves the variable out altogether instead of setting it to an empty
        // text.
        if (*display.platform)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(display.platform));
        if (!display.display) {
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        }
        for (const CommandLineCase& option : options) {
            for (int attempt = 0; attempt < 5; ++attempt) {
                SCOPED_TRACE(std::string(display.name) + ", " + option.name + ", run " + std::to_string(attempt + 1));
                QProcess program;
                program.setProcessEnvironment(environment);
                program.start(QStringLiteral(LUMERISDESK_PROGRAM), {QString::fromLatin1(option.option)});
                ASSERT_TRUE(program.waitForFinished(60000));
                const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
                EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.readAllStandardError());
                EXPECT_TRUE(output.contains(QLatin1String(option.answer))) << qPrintable(output);
            }
        }
    }
    // Nothing was started: no log, no settings.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/Korvane/Lumeris/logs")));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.config/Korvane")));
}

TEST(LumerisdeskCommandLine, AnUnknownOptionIsRefusedWithCodeOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = environmentAt(home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMERISDESK_PROGRAM), {QStringLiteral("--no-such-option")});
    ASSERT_TRUE(program.waitForFinished(60000));
    // Checked apart from the code, so that a crash is not taken for a refusal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("no-such-option"));
}

constexpr const char* keyId = "AKIDEXAMPLE";
constexpr const char* keySecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

// Adds a local queue and the dump database to the window fixture. A test fills the database before
// the first start; startAndUpload then runs the program once and compares what the queue received
// with what the database still lists.
class LumerisdeskCrashDumps : public LumerisdeskWindow
{
protected:
    void SetUp() override
    {
        // The base goes first: it assigns m_environment, which would undo the removal below, and
        // it makes the directory that setService writes under.
        LumerisdeskWindow::SetUp();
        m_environment.remove(QStringLiteral("KorvaneCrashDumpDatabase"));
        ASSERT_TRUE(m_queue.start()) << qPrintable(m_queue.errorString());
        setService(QStringLiteral("cloud/sqs/prod/keyId"), QString::fromLatin1(keyId));
        setService(QStringLiteral("cloud/sqs/prod/secret"), QString::fromLatin1(keySecret));
        setService(QStringLiteral("cloud/sqs/prod/crashDumpQueueUrl"),
                   m_queue.url(QStringLiteral("/123456789012/crashdumps")).toString());
    }

    QString databasePath() const
    {
        return QDir(m_home.path()).filePath(QStringLiteral(".local/share/Korvane/Lumeris/db/crashdump.sqlite"));
    }

    /// The names of the dumps still to send, read by the sqlite3 tool. A
    /// read that fails (the program may hold the database for a moment) is
    /// never taken for a list: it answers a single marker no dump is named.
    QStringList leftToSend() const
    {
        // The tool waits up to 5 seconds for a locked database, and the 10 seconds below leave
        // room for that.
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"), databasePath(),
                      QStringLiteral("SELECT name FROM crashdump WHERE uploaded = 0 ORDER BY name")});
        if (!sqlite.waitForFinished(10000) || sqlite.exitCode() != 0)
            return {QString::fromLatin1(readFailed)};
        // Skipping empty parts drops the piece after the last newline, so no rows give an empty
        // list and one row gives one name.
        return QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A failed read has one entry, just like a list with one dump left, so a count alone cannot
    // tell them apart. startAndUpload therefore looks for this text as well.
    static constexpr const char* readFailed = "<sqlite3 failed>";

    /// Starts the program, waits until the queue saw `count` dumps and the
    /// database lists `left` still to send, and stops it. Answers the bodies sent.
    QStringList startAndUpload(int count, qsizetype left)
    {
        // Forgets the earlier run's requests, so that only this start's dumps are counted.
        m_queue.clearRecords();
        start();
        QStringList sent;
        EXPECT_TRUE(pollUntil([&] {
            // Each poll reads the records afresh; without clearing, the same body would be counted
            // again at every turn.
            sent.clear();
            for (const QJsonObject& record : m_queue.records(0))
                sent << record.value(QStringLiteral("body")).toString();
            return sent.size() >= count;
        })) << qPrintable(logText());
        // A body reaches the queue before its dump can be marked as sent, so stopping right after
        // the first wait could cut off the mark.
        EXPECT_TRUE(pollUntil([&] {
            const QStringList names = leftToSend();
            return names.size() == left && !names.contains(QString::fromLatin1(readFailed));
        })) << qPrintable(leftToSend().join(' '));
        m_program.terminate();
        // The process must be gone before m_program can be started again for the next run.
        m_program.waitForFinished();
        return sent;
    }

    // The stub gets the same key and secret as the settings, and fails requests whose text
    // contains "refused".
    korv::testing::PythonPeer m_queue{korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/sqs_stub.py"),
                                      {"--key-id", keyId, "--secret", keySecret, "--fail-containing", "refused"}};
};

TEST_F(LumerisdeskCrashDumps, SentDumpsAreMarkedAndFailedOnesGoAgainAtTheNextStart)
{
    {
        // The program has not run yet, so the directory for the database does not exist.
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        // The inner block closes the database before the program opens the same file.
        korv::CrashVaultDatabase database(databasePath());
        ASSERT_TRUE(database.addCrashDump({QStringLiteral("drone-7-dump-1"), QStringLiteral("stack of dump one")}));
        ASSERT_TRUE(database.addCrashDump({QStringLiteral("drone-7-dump-2"), QStringLiteral("refused dump two")}));
    }

    // Both dumps are sent, the stub fails the second, and one is left: hence 2 and 1.
    const QStringList first = startAndUpload(2, 1);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.filter(QStringLiteral("stack of dump one")).size(), 1);
    EXPECT_EQ(first.filter(QStringLiteral("refused dump two")).size(), 1);
    EXPECT_EQ(leftToSend(), QStringList{QStringLiteral("drone-7-dump-2")});

    // Only the refused dump goes out again. Had the first not been marked, two bodies could
    // arrive. It fails once more, so one is still left.
    const QStringList second = startAndUpload(1, 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second.first().contains(QStringLiteral("refused dump two")));
    EXPECT_FALSE(logText().contains(QString::fromLatin1(keySecret)));
}

} // namespace
