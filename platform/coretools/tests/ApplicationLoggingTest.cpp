// The application's log file and filter rules.
#include <coretools/ApplicationLogging.h>
#include <coretools/Language.h>
#include <coretools/OwnFileNotices.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcProgram, "lumerisdesk.default")
Q_LOGGING_CATEGORY(lcLibrary, "somelibrary.default")

class ApplicationLoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldRules = qgetenv("QT_LOGGING_RULES");
        qputenv("XDG_DATA_HOME", QDir(m_home.path()).filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(m_home.path()).filePath("config").toUtf8());
        qunsetenv("QT_LOGGING_RULES");
    }
    void TearDown() override
    {
        korv::ApplicationLogging::destroy();
        QLoggingCategory::setFilterRules(QString());
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        if (!m_oldRules.isNull())
            qputenv("QT_LOGGING_RULES", m_oldRules);
    }

    QString readLog(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_home;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    QByteArray m_oldRules;
};

TEST_F(ApplicationLoggingTest, WritesFilteredLinesIntoTheLocalDataFolder)
{
    korv::ApplicationLogging::loadLoggingFilter();
    ASSERT_TRUE(korv::ApplicationLogging::create(QString()));
    const QString path = korv::ApplicationLogging::logFilePath();
    EXPECT_TRUE(path.startsWith(QDir(m_home.path()).filePath("data"))) << qPrintable(path);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/logs/lumeris.log"))) << qPrintable(path);
    korv::ApplicationLogging::startLogging();
    qCInfo(lcProgram) << "- Loading settings";
    qCDebug(lcProgram) << "program detail";
    qCDebug(lcLibrary) << "library detail";
    qCWarning(lcLibrary) << "library warning";
    korv::ApplicationLogging::destroy();
    qCWarning(lcLibrary) << "after the end";

    const QString log = readLog(path);
    EXPECT_TRUE(log.contains(QStringLiteral(" info lumerisdesk.default: - Loading settings"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral(" debug lumerisdesk.default: program detail")));
    EXPECT_TRUE(log.contains(QStringLiteral(" warning somelibrary.default: library warning")));
    EXPECT_FALSE(log.contains(QStringLiteral("library detail")));
    EXPECT_FALSE(log.contains(QStringLiteral("after the end")));
    EXPECT_TRUE(korv::ApplicationLogging::logFilePath().isEmpty());
}

TEST_F(ApplicationLoggingTest, OwnRulesWinAndThePreviousRunIsKept)
{
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    ASSERT_TRUE(config.path().startsWith(m_home.path())) << qPrintable(config.path());
    ASSERT_TRUE(config.mkpath(QStringLiteral(".")));
    QFile rules(config.filePath(QStringLiteral("logging.rules")));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write("somelibrary.default.debug=true\n");
    rules.close();

    ASSERT_TRUE(korv::ApplicationLogging::create(QStringLiteral("run")));
    korv::ApplicationLogging::startLogging();
    qCWarning(lcLibrary) << "first run";
    korv::ApplicationLogging::destroy();

    korv::ApplicationLogging::loadLoggingFilter();
    ASSERT_TRUE(korv::ApplicationLogging::create(QStringLiteral("run")));
    const QString path = korv::ApplicationLogging::logFilePath();
    korv::ApplicationLogging::startLogging();
    qCDebug(lcLibrary) << "second run detail";
    korv::ApplicationLogging::destroy();

    EXPECT_TRUE(readLog(path).contains(QStringLiteral("second run detail")));
    EXPECT_FALSE(readLog(path).contains(QStringLiteral("first run")));
    EXPECT_TRUE(readLog(QFileInfo(path).absolutePath() + "/run.previous.log").contains(QStringLiteral("first run")));
}

// The rules file is read at every start, before anything is shown: what is
// not a regular file (a pipe would hold the start for ever), or larger than
// rules ever are, is not read, with one warning that names it; the default
// rules hold.
TEST_F(ApplicationLoggingTest, OnlyARegularRulesFileIsRead)
{
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    ASSERT_TRUE(config.mkpath(QStringLiteral(".")));
    const QString rules = config.filePath(QStringLiteral("logging.rules"));
    using veldratest::Hostile;
    for (const Hostile kind : {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink, Hostile::Folder,
                               Hostile::Huge}) {
        SCOPED_TRACE(veldratest::hostileName(kind));
        if (!veldratest::makeHostile(rules, kind, m_home.path())) {
            ASSERT_EQ(kind, Hostile::DeviceLink) << "cannot be made";
            continue;
        }
        veldratest::LogCapture log;
        {
            std::unique_ptr<veldratest::PipeWatch> watch;
            if (kind == Hostile::Pipe)
                watch = std::make_unique<veldratest::PipeWatch>(rules);
            korv::ApplicationLogging::loadLoggingFilter();
            if (watch) {
                EXPECT_FALSE(watch->opened()) << "the pipe was opened";
            }
        }
        const auto warnings = log.find(QtWarningMsg, QString());
        EXPECT_EQ(warnings.size(), 1) << qPrintable(log.texts().join('\n').left(2000));
        if (!warnings.isEmpty()) {
            EXPECT_TRUE(warnings.first().text.contains(rules)) << qPrintable(warnings.first().text.left(2000));
        }
        EXPECT_TRUE(lcProgram().isDebugEnabled());
        EXPECT_FALSE(lcLibrary().isDebugEnabled());
    }
}

/// The standard error output of the process while it lives, kept in a file.
class StderrCapture
{
public:
    StderrCapture() : m_saved(::dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    /// Puts the output back and answers what was written meanwhile.
    QString restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
            QFile written(m_file.fileName());
            if (written.open(QIODevice::ReadOnly))
                m_text = QString::fromUtf8(written.readAll());
        }
        return m_text;
    }

private:
    int m_saved;
    QTemporaryFile m_file;
    QString m_text;
};

struct LogDoor
{
    const char* name;
    /// Where the hostile thing stands: at the log's place, or at the previous
    /// run's.
    bool atLog;
    veldratest::Hostile kind;
    /// Whether this run still gets its log file (after the last run's).
    bool opened;
    /// Whether a folder stands at the previous run's place as well, so the
    /// log cannot be moved aside.
    bool previousFolder = false;
};

class LogDoors : public ApplicationLoggingTest, public ::testing::WithParamInterface<LogDoor>
{
};

// The log is the program's own file: made anew at each start, never opened
// through a link, never a pipe or a device, which are left as they are (a
// pipe never opened: the start would wait on it for ever). Where the log
// cannot be opened, the program logs to the standard error output only, and
// says so once, naming the file; where the last run's log cannot be kept
// because something else stands at its place, this run's log follows it in
// the same file, and that is said once.
TEST_P(LogDoors, WhatIsNotTheProgramsOwnLogIsLeftAsItIs)
{
    using veldratest::Hostile;
    const LogDoor& door = GetParam();
    const QDir logs(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath("logs"));
    ASSERT_TRUE(logs.path().startsWith(m_home.path())) << qPrintable(logs.path());
    ASSERT_TRUE(logs.mkpath(QStringLiteral(".")));
    const QString outside = QDir(m_home.path()).filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString log = logs.filePath("lumeris.log");
    const QString previous = logs.filePath("lumeris.previous.log");
    const QString hostile = door.atLog ? log : previous;
    if (!door.atLog) {
        QFile last(log);
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
        last.write("the last run\n");
    }
    if (door.previousFolder) {
        ASSERT_TRUE(QDir().mkpath(previous));
    }
    if (!veldratest::makeHostile(hostile, door.kind, outside)) {
        ASSERT_EQ(door.kind, Hostile::DeviceLink) << "cannot be made";
        GTEST_SKIP() << "No device node can be made here";
    }
    const auto state = [&] {
        return (veldratest::describe(hostile) + " / " + veldratest::describe(outside)).toStdString();
    };
    const std::string before = state();
    const qsizetype toldBefore = korv::OwnFileNotices::told().size();

    StderrCapture stderrCapture;
    {
        std::unique_ptr<veldratest::PipeWatch> watch;
        if (door.kind == Hostile::Pipe)
            watch = std::make_unique<veldratest::PipeWatch>(hostile);
        EXPECT_EQ(korv::ApplicationLogging::create(QString()), door.opened);
        korv::ApplicationLogging::startLogging();
        qCWarning(lcLibrary) << "a line of this run";
        korv::ApplicationLogging::destroy();
        if (watch) {
            EXPECT_FALSE(watch->opened()) << "the pipe was opened";
        }
    }
    const QString written = stderrCapture.restore();

    EXPECT_EQ(state(), before);
    EXPECT_TRUE(written.contains(QStringLiteral("a line of this run"))) << qPrintable(written);
    EXPECT_EQ(written.count(hostile), 1) << qPrintable(written);
    const QStringList told = korv::OwnFileNotices::told().mid(toldBefore);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(hostile)) << qPrintable(told.first());
    if (door.opened) {
        const QString text = readLog(log);
        EXPECT_TRUE(text.startsWith(QStringLiteral("the last run\n"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("a line of this run"))) << qPrintable(text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Doors, LogDoors,
    ::testing::Values(LogDoor{"PipeAtTheLog", true, veldratest::Hostile::Pipe, false},
                      LogDoor{"LinkToAFileAtTheLog", true, veldratest::Hostile::OutsideFileLink, false},
                      LogDoor{"LinkToAFileAtTheLogThatCannotBeMovedAside", true,
                              veldratest::Hostile::OutsideFileLink, false, true},
                      LogDoor{"LinkToADeviceAtTheLog", true, veldratest::Hostile::DeviceLink, false},
                      LogDoor{"DanglingLinkAtTheLog", true, veldratest::Hostile::DanglingLink, false},
                      LogDoor{"FolderAtTheLog", true, veldratest::Hostile::Folder, false},
                      LogDoor{"FolderAtThePrevious", false, veldratest::Hostile::Folder, true},
                      LogDoor{"PipeAtThePrevious", false, veldratest::Hostile::Pipe, true},
                      LogDoor{"LinkToAFileAtThePrevious", false, veldratest::Hostile::OutsideFileLink, true}),
    [](const ::testing::TestParamInfo<LogDoor>& info) { return std::string(info.param.name); });

// A log that has a second name (a hard link from a file outside the
// program's folders) is moved aside as the last run's; the file outside
// keeps its bytes. Where it cannot be moved aside, it is not written.
TEST_F(ApplicationLoggingTest, ALogWithAnotherNameIsNeverWrittenThrough)
{
    const QDir logs(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath("logs"));
    ASSERT_TRUE(logs.path().startsWith(m_home.path())) << qPrintable(logs.path());
    ASSERT_TRUE(logs.mkpath(QStringLiteral(".")));
    const QString outside = QDir(m_home.path()).filePath("outside.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(veldratest::OutsideFileText);
    }
    const QString log = logs.filePath("lumeris.log");
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(log).constData()), 0);

    ASSERT_TRUE(korv::ApplicationLogging::create(QString()));
    korv::ApplicationLogging::startLogging();
    qCWarning(lcLibrary) << "moved aside";
    korv::ApplicationLogging::destroy();
    EXPECT_EQ(readLog(outside).toUtf8(), veldratest::OutsideFileText);
    EXPECT_TRUE(readLog(log).contains(QStringLiteral("moved aside")));

    // The previous run's place taken by a folder: the log stays, and is not
    // written since the file outside shares it.
    ASSERT_TRUE(QFile::remove(log) && QFile::remove(logs.filePath("lumeris.previous.log")));
    ASSERT_EQ(::link(QFile::encodeName(outside).constData(), QFile::encodeName(log).constData()), 0);
    ASSERT_TRUE(logs.mkdir(QStringLiteral("lumeris.previous.log")));
    EXPECT_FALSE(korv::ApplicationLogging::create(QString()));
    korv::ApplicationLogging::startLogging();
    qCWarning(lcLibrary) << "not here";
    korv::ApplicationLogging::destroy();
    EXPECT_EQ(readLog(outside).toUtf8(), veldratest::OutsideFileText);
}

TEST(Language, WithoutTranslationNothingIsLoaded)
{
    korv::Language language;
    QSignalSpy loaded(&language, &korv::Language::languageLoaded);
    EXPECT_FALSE(language.loadLanguage(QStringLiteral("xx_YY")));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(language.language(), QStringLiteral("en"));
    EXPECT_TRUE(language.translator()->isEmpty());
    EXPECT_EQ(korv::Language::get(), korv::Language::get());
}

} // namespace
