/*
 * Checks the helpers that query and control WSL 2, and the exception that carries their error
 * code, against a fake "wsl". A test sets the fake's registered names, status text or scripted
 * outcomes, calls a helper, and compares its answer and often also the command lines the fake
 * recorded. Records and unread outcomes last beyond a single call, so tests clear them before they
 * count anew. The Windows version and the query wait also steer the helpers; the fixture puts both
 * back afterwards.
 */
#include "Wsl2TestSupport.h"

#include <wsl2/Wsl2Exception.h>
#include <wsl2/Wsl2MapperUtils.h>

#include <coretools/Conditions.h>
#include <processrunner/ProcessRunner.h>

#include <QFuture>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTcpServer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using korv::Wsl2Exception;
using korv::Wsl2MapperUtils;
using korv::Wsl2Waits;

namespace {

using Wsl2Utils = korv::test::Wsl2Test;

// Calls are compared as the fake records them: one entry per argument, without the program's name.
const QStringList listQuiet{"--list", "--quiet"};
const QStringList listRunning{"--list", "--running", "--quiet"};

// Text as UTF-16 little-endian, the form in which "wsl" prints its listings. The encoder adds no
// byte-order mark unless asked, so the case that needs one puts it in front itself.
QByteArray utf16(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(text);
}

TEST_F(Wsl2Utils, Naming)
{
    EXPECT_EQ(Wsl2MapperUtils::wsl2Program(), "wsl");
    EXPECT_EQ(Wsl2MapperUtils::distroPrefixName(), "trackforge-");
    EXPECT_EQ(Wsl2MapperUtils::distroFullName("1.0.3"), "trackforge-1.0.3");
    // The name is the prefix plus the version, unchecked: an empty version gives the bare prefix,
    // which the listing of installed versions later skips.
    EXPECT_EQ(Wsl2MapperUtils::distroFullName(QString()), "trackforge-");
    EXPECT_EQ(Wsl2MapperUtils::distroFolderPath("1.0.3"),
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                  + "/wsl-distributions/trackforge-1.0.3");
    // The fixture points XDG_DATA_HOME at the test's own home, and the distribution folder must
    // follow it there, away from the user's data.
    EXPECT_TRUE(Wsl2MapperUtils::distroFolderPath("1.0.3").startsWith(homePath("data")));
}

// Compares the complete sequence of calls, so one additional "wsl" call in a helper fails the
// test. Five helpers give six records: the availability check makes two calls, a listing and then
// a status, and the others one each.
TEST_F(Wsl2Utils, CommandTableFromTheFakesLog)
{
    m_fake.setRegistered({"trackforge-1.0.3"});
    EXPECT_EQ(Wsl2MapperUtils::wsl2Availability(), Wsl2MapperUtils::Available);
    EXPECT_TRUE(Wsl2MapperUtils::distroAvailability("trackforge-1.0.3"));
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.3"));
    EXPECT_TRUE(Wsl2MapperUtils::stopDistro("trackforge-1.0.3"));
    QVersionNumber last;
    EXPECT_TRUE(Wsl2MapperUtils::findLastInstalledVersion(last));

    const QList<QStringList> expected{
        listQuiet,      // availability
        {"--status"},   // its kernel update check (build 19045)
        listQuiet,      // registered
        listRunning,    // running
        listRunning,    // stopping a distribution that does not run: no terminate
        listQuiet,      // installed versions
    };
    EXPECT_EQ(m_fake.calls(), expected);
}

// The tests find calls in the fake's record by their arguments: calls made
// at the same time (a listing while a command starts) must each leave one
// whole record.
TEST_F(Wsl2Utils, CallsMadeAtOnceAreRecordedWhole)
{
    // One shell starts every call without waiting, so their records are
    // written at about the same moment.
    constexpr int callCount = 24;
    // Long argument lists make long records, which give two records written at once more room to
    // mix.
    constexpr int wordCount = 60;
    // Each word names its call and its place, so a word that strayed into another record is
    // noticed. Call 3 is "--status" followed by "c3w0" to "c3w59".
    QList<QStringList> made;
    for (int call = 0; call < callCount; ++call) {
        QStringList arguments{"--status"};
        for (int word = 0; word < wordCount; ++word)
            arguments << QStringLiteral("c%1w%2").arg(call).arg(word);
        made.append(arguments);
    }
    // seq includes its last number, hence the minus one: "seq 0 23" starts 24 calls. The "&" sends
    // each call to the background, and the closing "wait" keeps the shell alive until they have
    // ended, so the records are complete when the shell finishes.
    const QString script =
        QStringLiteral("for c in $(seq 0 %1); do wsl --status $(for w in $(seq 0 %2); do echo c${c}w$w; done) & done; wait")
            .arg(callCount - 1)
            .arg(wordCount - 1);
    // Calls running side by side are recorded in no fixed order, so both lists are sorted before
    // they are compared. Lost, doubled and mixed records still show up as a difference.
    std::sort(made.begin(), made.end());
    // A few bursts: records written at the same moment do not meet every time.
    for (int burst = 0; burst < 3; ++burst) {
        // Without this the records of the earlier bursts would be counted again.
        m_fake.clearCalls();
        QProcess shell;
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(shell.waitForFinished(60000));
        QList<QStringList> recorded = m_fake.calls();
        std::sort(recorded.begin(), recorded.end());
        ASSERT_EQ(recorded, made) << "burst " << burst;
    }
}

// The exit of the listing decides first. A code such as 3 ends the check at once with an unknown
// error and no status call; after "ok" or a crash the check goes on to ask for the status.
TEST_F(Wsl2Utils, AvailabilityByExitOfTheListing)
{
    struct Case
    {
        const char* outcome;
        Wsl2MapperUtils::Wsl2Availability expected;
        bool statusQueried;
    };
    const Case cases[] = {
        {"ok", Wsl2MapperUtils::Available, true},
        {"3", Wsl2MapperUtils::UnknownError, false},
        {"255", Wsl2MapperUtils::UnknownError, false},
        // A crashed wsl counts as a working one.
        {"crash", Wsl2MapperUtils::Available, true},
    };
    for (const Case& c : cases) {
        m_fake.clearCalls();
        // One outcome for the one listing this case makes. A call uses up its outcome, so nothing
        // is left over for the next case.
        m_fake.script("list", {c.outcome});
        EXPECT_EQ(Wsl2MapperUtils::wsl2Availability(), c.expected) << c.outcome;
        EXPECT_EQ(!m_fake.calls("--status").isEmpty(), c.statusQueried) << c.outcome;
    }

    // No outcome is scripted at this point, so the listing succeeds and the status text alone
    // decides.
    m_fake.setStatus(korv::testing::FakeWsl::statusAskingForUpdate());
    EXPECT_EQ(Wsl2MapperUtils::wsl2Availability(), Wsl2MapperUtils::UpdateRequired);

    // Missing from the system: nothing is run at all.
    m_fake.clearCalls();
    m_fake.hideFromPath();
    EXPECT_EQ(Wsl2MapperUtils::wsl2Availability(), Wsl2MapperUtils::NotFound);
    EXPECT_TRUE(m_fake.calls().isEmpty());
}

// The request counts if it stands in the last three lines of a text of more than three. In "a,
// request, b, c" it is third from the end and counts; as the first of four lines it does not, and
// a text of exactly three lines is not considered even if it asks twice. The match is
// case-sensitive.
TEST_F(Wsl2Utils, KernelUpdateNeedFromTheStatus)
{
    struct Case
    {
        const char* name;
        QString status;
        bool needed;
    };
    const QString update = "Please run 'wsl.exe --update'";
    const Case cases[] = {
        {"asks in the last line", "a\nb\nc\n" + update, true},
        {"asks in the third-to-last line", "a\n" + update + "\nb\nc", true},
        {"the short form", "a\nb\nc\nrun wsl --update now", true},
        {"three lines, whatever they say", "a\n" + update + "\n" + update, false},
        {"fourth-to-last line does not count", update + "\na\nb\nc", false},
        {"mentions nothing", "a\nb\nc\nd\ne", false},
        {"case matters", "a\nb\nc\nWSL --UPDATE", false},
        {"default status of the fake", QString(), false},
    };
    for (const Case& c : cases) {
        // A null text stands for no status file at all, which brings back the fake's built-in
        // answer. The file has to be removed because the case before has written one.
        if (c.status.isNull())
            QFile::remove(QDir(m_fake.root()).filePath("status"));
        else
            m_fake.setStatus(c.status);
        EXPECT_EQ(Wsl2MapperUtils::wslNeedsUpdate(), c.needed) << c.name;
    }
}

// The status is asked from build 19041 on. "10.0" has no build number and "6.1.0-18-amd64" has 0
// in its place, so neither leads to a query.
TEST_F(Wsl2Utils, KernelUpdateQueryOnlyAboveBuild19040)
{
    m_fake.setStatus(korv::testing::FakeWsl::statusAskingForUpdate());
    struct Case
    {
        const char* version;
        bool queried;
    };
    const Case cases[] = {
        {"10.0.19040", false}, {"10.0.19041", true}, {"10.0", false}, {"6.1.0-18-amd64", false}, {"10.0.22631", true},
    };
    for (const Case& c : cases) {
        setWindowsVersion(c.version);
        m_fake.clearCalls();
        // The fake's status asks for an update throughout, so the answer is true exactly when the
        // query is made, and one flag serves both checks.
        EXPECT_EQ(Wsl2MapperUtils::wslNeedsUpdate(), c.queried) << c.version;
        EXPECT_EQ(m_fake.calls().size(), c.queried ? 1 : 0) << c.version;
    }
}

// A query that runs out of time must give the negative answer: no update needed, not registered,
// no versions, not running. The caller gets no error to tell this from a real "no".
TEST_F(Wsl2Utils, QueriesThatDoNotEndInTimeAnswerNothing)
{
    Wsl2Waits::setForTests(Wsl2Waits::WslQuery, 300);
    m_fake.setRegistered({"trackforge-1.0.3"});
    m_fake.setStatus(korv::testing::FakeWsl::statusAskingForUpdate());
    m_fake.script("status", {"hang"});
    // Two hangs, because two of the helpers below use the plain listing: the check for one
    // distribution and the list of installed versions. The running listing is scripted under its
    // own name.
    m_fake.script("list", {"hang", "hang"});
    m_fake.script("running", {"hang"});
    EXPECT_FALSE(Wsl2MapperUtils::wslNeedsUpdate());
    EXPECT_FALSE(Wsl2MapperUtils::distroAvailability("trackforge-1.0.3"));
    EXPECT_TRUE(Wsl2MapperUtils::getInstalledMappingBackendVersions().isEmpty());
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.3"));
    // The same queries answer once the fake answers again, given the whole
    // wait. A busy machine may take longer than 300 ms to start the fake: a
    // call killed before it read its "hang" would leave it to these.
    m_fake.clearScripts();
    Wsl2Waits::setForTests(Wsl2Waits::WslQuery, Wsl2Waits::wslQueryMs);
    EXPECT_TRUE(Wsl2MapperUtils::wslNeedsUpdate());
    EXPECT_TRUE(Wsl2MapperUtils::distroAvailability("trackforge-1.0.3"));
}

// A name counts if it begins with the prefix and a version follows. "trackforge-beta", the bare
// prefix and "my-trackforge-1.0.20" are skipped, and the listing's order is kept.
TEST_F(Wsl2Utils, InstalledVersionsFromTheListing)
{
    m_fake.setRegistered({"trackforge-1.0.3", "Ubuntu", "trackforge-1.0.10", "trackforge-beta", "trackforge-",
                          "my-trackforge-1.0.20", "trackforge-2.1"});
    const QList<QVersionNumber> expected{QVersionNumber(1, 0, 3), QVersionNumber(1, 0, 10), QVersionNumber(2, 1)};
    EXPECT_EQ(Wsl2MapperUtils::getInstalledMappingBackendVersions(), expected);

    QVersionNumber last;
    EXPECT_TRUE(Wsl2MapperUtils::findLastInstalledVersion(last));
    EXPECT_EQ(last, QVersionNumber(2, 1));

    QVersionNumber compatible;
    // Versions are compatible if major and minor agree, so 2.1 is passed over although it is the
    // newest. Among 1.0.3 and 1.0.10 the numbers decide; compared as text, 1.0.3 would win.
    EXPECT_TRUE(Wsl2MapperUtils::findLastCompatibleInstalledVersion(QVersionNumber(1, 0), compatible));
    EXPECT_EQ(compatible, QVersionNumber(1, 0, 10));
    QVersionNumber none;
    EXPECT_FALSE(Wsl2MapperUtils::findLastCompatibleInstalledVersion(QVersionNumber(1, 1), none));
    EXPECT_TRUE(none.isNull());
    // A missing segment counts as 0: "1" is compatible with 1.0.
    QVersionNumber major;
    EXPECT_TRUE(Wsl2MapperUtils::findLastCompatibleInstalledVersion(QVersionNumber(1), major));
    EXPECT_EQ(major, QVersionNumber(1, 0, 10));
    // The argument only ever rises.
    QVersionNumber higher(1, 0, 50);
    // The 1.0.50 passed in is higher than the installed 1.0.10 and stays. The result is still
    // true, because a compatible version is installed, so true does not mean that the argument was
    // changed.
    EXPECT_TRUE(Wsl2MapperUtils::findLastCompatibleInstalledVersion(QVersionNumber(1, 0), higher));
    EXPECT_EQ(higher, QVersionNumber(1, 0, 50));

    m_fake.setRegistered({"Ubuntu"});
    // A recognisable value shows that the argument is left alone when nothing is found.
    QVersionNumber untouched(9, 9);
    EXPECT_FALSE(Wsl2MapperUtils::findLastInstalledVersion(untouched));
    EXPECT_EQ(untouched, QVersionNumber(9, 9));
}

TEST_F(Wsl2Utils, NamesAreWholeLines)
{
    // Blanks around a name and the carriage return are trimmed, and empty lines are dropped.
    EXPECT_EQ(Wsl2MapperUtils::distroNames(utf16(QStringLiteral("  trackforge-1.0.3 \r\n\r\nUbuntu\r\n"))),
              QStringList({"trackforge-1.0.3", "Ubuntu"}));
    // A zero character inside a line is removed without splitting the name: "a", zero, "b" gives
    // "ab".
    EXPECT_EQ(Wsl2MapperUtils::distroNames(utf16(QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\n"))),
              QStringList({"ab"}));
    // With a byte-order mark.
    EXPECT_EQ(Wsl2MapperUtils::distroNames(QByteArray("\xff\xfe", 2) + utf16("Ubuntu\r\n")), QStringList({"Ubuntu"}));
    EXPECT_TRUE(Wsl2MapperUtils::distroNames(QByteArray()).isEmpty());

    // "trackforge-1.0.1" is the beginning of the registered name, so a search for part of a line
    // would wrongly find it.
    m_fake.setRegistered({"trackforge-1.0.12"});
    EXPECT_TRUE(Wsl2MapperUtils::distroAvailability("trackforge-1.0.12"));
    EXPECT_FALSE(Wsl2MapperUtils::distroAvailability("trackforge-1.0.1"));
    EXPECT_FALSE(Wsl2MapperUtils::distroAvailability("trackforge-"));
    EXPECT_FALSE(Wsl2MapperUtils::distroAvailability("1.0.12"));

    // trackforge-1.0.12 runs; trackforge-1.0.1 does not.
    QProcess command;
    // A distribution runs as long as a command runs in it; the sleep keeps this one going through
    // the checks below.
    korv::ProcessRunner::start(command, "wsl", {"-d", "trackforge-1.0.12", "-e", "sleep", "60"});
    ASSERT_TRUE(command.waitForStarted(5000));
    // waitForStarted() tells just that the "wsl" process exists. The fake may list the
    // distribution as running a little later, hence the polling.
    ASSERT_TRUE(korv::Conditions::waitFor([] { return Wsl2MapperUtils::isDistroRunning("trackforge-1.0.12"); },
                                          50, 5000));
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.1"));
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-"));
    // Stopping the one that does not run touches nothing.
    m_fake.clearCalls();
    EXPECT_TRUE(Wsl2MapperUtils::stopDistro("trackforge-1.0.1"));
    EXPECT_TRUE(m_fake.calls("--terminate").isEmpty());
    EXPECT_TRUE(Wsl2MapperUtils::stopDistro("trackforge-1.0.12"));
    EXPECT_EQ(m_fake.calls("--terminate"), QList<QStringList>({{"--terminate", "trackforge-1.0.12"}}));
    // The command would sleep for 60 seconds, so its end within 5 shows that the terminate call
    // really reached it.
    EXPECT_TRUE(command.waitForFinished(5000));
    EXPECT_FALSE(Wsl2MapperUtils::isDistroRunning("trackforge-1.0.12"));
}

// A terminate call that exits with an error is repeated, up to ten attempts in all, after which
// stopDistro() gives up and returns false. A crashed call is not repeated and counts as a stop.
TEST_F(Wsl2Utils, StopRetriesWhileTerminateFails)
{
    m_fake.setRegistered({"trackforge-1.0.3"});
    struct Case
    {
        const char* name;
        QStringList outcomes;
        int attempts;
        bool stopped;
    };
    const Case cases[] = {
        {"second attempt succeeds", {"1", "ok"}, 2, true},
        {"crash counts as stopped", {"crash"}, 1, true},
        {"ten failures", {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, 10, false},
    };
    for (const Case& c : cases) {
        // Each case needs a running command of its own, since stopDistro() makes no terminate call
        // for a distribution that does not run.
        QProcess command;
        korv::ProcessRunner::start(command, "wsl", {"-d", "trackforge-1.0.3", "-e", "sleep", "60"});
        ASSERT_TRUE(command.waitForStarted(5000));
        ASSERT_TRUE(korv::Conditions::waitFor([] { return Wsl2MapperUtils::isDistroRunning("trackforge-1.0.3"); },
                                              50, 5000));
        QFile::remove(QDir(m_fake.root()).filePath("script/terminate"));
        m_fake.script("terminate", c.outcomes);
        m_fake.clearCalls();
        EXPECT_EQ(Wsl2MapperUtils::stopDistro("trackforge-1.0.3"), c.stopped) << c.name;
        EXPECT_EQ(m_fake.calls("--terminate").size(), c.attempts) << c.name;
        // Whatever the outcome, the command goes now.
        QFile::remove(QDir(m_fake.root()).filePath("script/terminate"));
        korv::ProcessRunner::run("wsl", {"--terminate", "trackforge-1.0.3"});
        EXPECT_TRUE(command.waitForFinished(5000)) << c.name;
    }
}

TEST_F(Wsl2Utils, FreeNetworkPortCanBeListenedOn)
{
    const ushort port = Wsl2MapperUtils::freeNetworkPort();
    // Checked on its own, because listen() takes port 0 as "choose any port" and would succeed
    // with it.
    EXPECT_NE(port, 0);
    QTcpServer server;
    // Works only if the helper has let go of the port it found.
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, port)) << port;
}

// Texts are compared character for character, so a change to one of them has to be made in this
// table too. Available and UpdateRequired have no text of their own: they share a fallback message
// and the details of the unknown error.
TEST(Wsl2Exception, TextsByCode)
{
    struct Case
    {
        Wsl2MapperUtils::Wsl2Availability code;
        const char* what;
        const char* detail;
    };
    const Case cases[] = {
        {Wsl2MapperUtils::UnknownError, "Wsl2 process unknown error", "[WSl2 error]\nUnknown WSl2 error.\n"},
        {Wsl2MapperUtils::NotFound, "Wsl2 not found on machine",
         "[WSl2 error]\nWSl2 cannot be found on you system.\nWSl2 Desktop needs to be installed to perfom mapping "
         "tasks\n"},
        {Wsl2MapperUtils::Crashed, "Wsl2 has crashed", "[WSl2 error]\nWSl2 crashed.\n"},
        {Wsl2MapperUtils::Available, "Wsl2 error shouldn't have been raised", "[WSl2 error]\nUnknown WSl2 error.\n"},
        {Wsl2MapperUtils::UpdateRequired, "Wsl2 error shouldn't have been raised",
         "[WSl2 error]\nUnknown WSl2 error.\n"},
    };
    for (const Case& c : cases) {
        const Wsl2Exception exception(c.code);
        EXPECT_EQ(exception.error(), c.code);
        EXPECT_STREQ(exception.what(), c.what);
        EXPECT_EQ(exception.detailedMessage(), QString::fromUtf8(c.detail)) << c.what;
        const Wsl2Exception copy = exception;
        EXPECT_EQ(copy.error(), c.code);
        // clone() returns a new object that belongs to the caller, so the unique_ptr deletes it.
        std::unique_ptr<Wsl2Exception> clone(exception.clone());
        EXPECT_EQ(clone->error(), c.code);
    }
}

// Waiting on the future throws the worker's exception again in this thread. Qt keeps the type of a
// QException that implements clone() and raise(); anything else arrives as QUnhandledException,
// which the handler below would not catch.
TEST(Wsl2Exception, CrossesThreadsThroughAFuture)
{
    // The return type is spelled out because the body only throws: it would be deduced as void and
    // not fit a QFuture<int>.
    QFuture<int> future = QtConcurrent::run([]() -> int { throw Wsl2Exception(Wsl2MapperUtils::NotFound); });
    try {
        future.waitForFinished();
        FAIL() << "no exception came back";
    } catch (const Wsl2Exception& exception) {
        EXPECT_EQ(exception.error(), Wsl2MapperUtils::NotFound);
        EXPECT_STREQ(exception.what(), "Wsl2 not found on machine");
    }
}

} // namespace
