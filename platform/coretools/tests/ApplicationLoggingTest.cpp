// The application's log file and filter rules.
#include <coretools/ApplicationLogging.h>
#include <coretools/Language.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <memory>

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
