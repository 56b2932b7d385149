/*
 * Runs short scripts of calls against `FakeUpdateManager` and compares the signals they cause,
 * written as text lines, with an expected list. Each case builds a fresh fake, attaches a
 * `Recorder` and only then runs its script, so the list holds nothing from construction. The final
 * state is compared separately, since a script may end with calls that signal no state. A last
 * test covers the getters and the difference between `upToDate()` and the flag reported by a
 * finished check.
 */
#include <updaterfakes/FakeUpdateManager.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using korv::FakeUpdateManager;
using korv::IUpdateManager;

namespace {

/// Records every signal of the flow as one line, in order.
class Recorder
{
public:
    explicit Recorder(FakeUpdateManager& manager)
    {
        // The state is read when the signal arrives, not carried by it, so the line shows what a
        // slot would see at that moment. The number is the enum's integer value.
        QObject::connect(&manager, &IUpdateManager::stateChanged, &m_context,
                         [this, &manager] { lines << QStringLiteral("state %1").arg(int(manager.state())); });
        QObject::connect(&manager, &IUpdateManager::updateChecked, &m_context,
                         [this](bool upToDate, bool compatible, const QString& version, const QStringList& notes) {
                             // Booleans print as 1 or 0. Version and notes go in through one
                             // two-argument `arg`, so a percent sign in the version is not taken
                             // for a placeholder. Empty values keep their separators: a fresh fake
                             // gives "checked 1 1" followed by two spaces.
                             lines << QStringLiteral("checked %1 %2 %3 %4")
                                          .arg(upToDate).arg(compatible).arg(version, notes.join(QLatin1Char('|')));
                         });
        QObject::connect(&manager, &IUpdateManager::downloaded, &m_context,
                         [this](const QString& path, const QString& version, const QStringList& notes, bool inCache) {
                             lines << QStringLiteral("downloaded %1 %2 %3 %4")
                                          .arg(path, version, notes.join(QLatin1Char('|'))).arg(inCache);
                         });
        QObject::connect(&manager, &IUpdateManager::installed, &m_context,
                         [this](const QString& path, const QString& version) {
                             lines << QStringLiteral("installed [%1] [%2]").arg(path, version);
                         });
        QObject::connect(&manager, &IUpdateManager::latestVersionChanged, &m_context,
                         [this] { lines << QStringLiteral("latestVersionChanged"); });
        // No expected list holds this line. It is recorded so that an emission from
        // `setFilePathLocal` would show up as an extra line and fail the case.
        QObject::connect(&manager, &IUpdateManager::filePathLocalChanged, &m_context,
                         [this] { lines << QStringLiteral("filePathLocalChanged"); });
        QObject::connect(&manager, &IUpdateManager::finished, &m_context,
                         [this](bool success) { lines << QStringLiteral("finished %1").arg(success); });
    }

    QStringList lines;

private:
    // Receiver of every connection. Declared after `lines`, it is destroyed first, which
    // disconnects the lambdas before the list they write to is gone.
    QObject m_context;
};


// One script with the state it must end in and the exact lines it must record. `name` becomes the
// suffix of the test's name.
struct FlowCase
{
    const char* name;
    std::function<void(FakeUpdateManager&)> script;
    IUpdateManager::State state;
    QStringList lines;
};

class ScriptedFlow : public ::testing::TestWithParam<FlowCase>
{
};

TEST_P(ScriptedFlow, EachCallSetsItsStateAndSignals)
{
    const FlowCase& c = GetParam();
    FakeUpdateManager manager(QStringLiteral("module"), QVersionNumber(1, 2), nullptr);
    EXPECT_EQ(manager.state(), IUpdateManager::Idle);
    // Made after the fake and so destroyed before it, and attached before the script runs so that
    // the first call is already recorded.
    Recorder recorder(manager);
    c.script(manager);
    EXPECT_EQ(manager.state(), c.state);
    EXPECT_EQ(recorder.lines, c.lines);
}

// Of these four setters only the version signals, which is why the whole flow starts with a single
// "latestVersionChanged". The two notes later appear joined as "one|two".
void configure(FakeUpdateManager& m)
{
    m.setLatestVersion(QStringLiteral("2.0"));
    m.setReleaseNotes({QStringLiteral("one"), QStringLiteral("two")});
    m.setFilePathLocal(QStringLiteral("/tmp/m.bin"));
    m.setFilePathOnServer(QStringLiteral("m/2.0/m.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    FakeUpdateManager, ScriptedFlow,
    ::testing::Values(
        FlowCase{"wholeFlow",
                 [](FakeUpdateManager& m) {
                     // The states count up from 1 (DownloadUpdateFile) to 6 (ModuleInstalled), two
                     // for each step: the slot gives the odd number, its finish call the even one.
                     // `setFinished` adds "finished 1" but no state line.
                     configure(m);
                     m.checkUpdate();
                     m.finishCheckUpdate();
                     m.download();
                     m.finishDownload();
                     m.install();
                     m.finishInstall();
                     m.setFinished(true);
                 },
                 IUpdateManager::ModuleInstalled,
                 {"latestVersionChanged", "state 1", "state 2", "checked 0 1 2.0 one|two", "state 3", "state 4",
                  "downloaded /tmp/m.bin 2.0 one|two 0", "state 5", "state 6", "installed [/tmp/m.bin] [2.0]",
                  "finished 1"}},
        FlowCase{"upToDateFlagIsWhatTheCheckReports",
                 [](FakeUpdateManager& m) {
                     // Only the flag differs from the default here. Version and notes were never
                     // set, so the expected line ends in their two bare separators.
                     m.setUpToDate(true);
                     m.finishCheckUpdate();
                 },
                 IUpdateManager::UpdateFileAvailable, {"state 2", "checked 1 1  "}},
        FlowCase{"finishInstallOnAFreshFake", [](FakeUpdateManager& m) { m.finishInstall(); },
                 IUpdateManager::ModuleInstalled, {"state 6", "installed [] []"}},
        FlowCase{"sameVersionStillSignals",
                 [](FakeUpdateManager& m) {
                     // The setter emits without comparing, so two equal calls give two lines,
                     // unlike a repeated state.
                     m.setLatestVersion(QStringLiteral("3"));
                     m.setLatestVersion(QStringLiteral("3"));
                 },
                 IUpdateManager::Idle, {"latestVersionChanged", "latestVersionChanged"}},
        FlowCase{"cancelChangesNothing",
                 [](FakeUpdateManager& m) {
                     m.download();
                     m.cancel();
                 },
                 IUpdateManager::DownloadModule, {"state 3"}},
        FlowCase{"repeatedCallSignalsTheStateOnce",
                 [](FakeUpdateManager& m) {
                     // The second call sets the state already held, and no second "state 1" is
                     // expected.
                     m.checkUpdate();
                     m.checkUpdate();
                 },
                 IUpdateManager::DownloadUpdateFile, {"state 1"}},
        FlowCase{"noOrderIsChecked",
                 [](FakeUpdateManager& m) {
                     // A finish without its start is accepted and reports empty values, hence the
                     // four spaces before the 0. `checkUpdate` then moves the state back from 4 to
                     // 1.
                     m.finishDownload();
                     m.checkUpdate();
                     m.setFinished(false);
                 },
                 IUpdateManager::DownloadUpdateFile, {"state 4", "downloaded    0", "state 1", "finished 0"}},
        FlowCase{"settersOtherThanTheVersionAreSilent",
                 [](FakeUpdateManager& m) {
                     m.setReleaseNotes({QStringLiteral("n")});
                     m.setFilePathLocal(QStringLiteral("/x"));
                     m.setFilePathOnServer(QStringLiteral("y"));
                     m.setUpToDate(false);
                 },
                 IUpdateManager::Idle, {}}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST(FakeUpdateManager, UpToDateIsAlwaysTrueAndTheGettersGiveWhatWasSet)
{
    FakeUpdateManager manager(QStringLiteral("module"), QVersionNumber(1, 2), nullptr);
    EXPECT_TRUE(manager.upToDate());
    manager.setUpToDate(false);
    EXPECT_TRUE(manager.upToDate()) << "differs on purpose from a real manager";
    configure(manager);
    EXPECT_EQ(manager.latestVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(manager.releaseNotes(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(manager.filePathLocal(), QStringLiteral("/tmp/m.bin"));
    EXPECT_EQ(manager.filePathOnServer(), QStringLiteral("m/2.0/m.bin"));
    EXPECT_EQ(manager.moduleName(), QStringLiteral("module"));
    EXPECT_EQ(manager.currentVersion(), QVersionNumber(1, 2));

    // The spy is attached after all the setters, so the one `updateChecked` it holds can only come
    // from the call below.
    QSignalSpy checked(&manager, &IUpdateManager::updateChecked);
    manager.finishCheckUpdate();
    ASSERT_EQ(checked.size(), 1);
    EXPECT_FALSE(checked.at(0).at(0).toBool()) << "the flag given to setUpToDate";
    EXPECT_TRUE(checked.at(0).at(1).toBool()) << "always compatible";
}

} // namespace
