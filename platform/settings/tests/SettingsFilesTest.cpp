#include <settings/IniSettingsFormat.h>
#include <settings/SettingsFiles.h>

#include <peers/TemporarySettings.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>
#include <veldratest/OwnFiles.h>

using korv::SettingsFiles;

namespace {

/// Points QSettings() of the application (in the settings' own format) at
/// `folder`, as the program's QSettings() are pointed at the user's
/// configuration folder; restores the default format at the end.
class ApplicationSettingsIn
{
public:
    ApplicationSettingsIn(const QString& folder, const QString& organisation, const QString& application)
        : m_previous(QSettings::defaultFormat())
    {
        korv::IniSettingsFormat::makeDefault();
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
        QSettings::setPath(korv::IniSettingsFormat::format(), QSettings::UserScope, folder);
    }
    ~ApplicationSettingsIn() { QSettings::setDefaultFormat(m_previous); }

private:
    QSettings::Format m_previous;
};

// QSettings() of the application keeps "<organisation>/<application>.conf"
// in the user's folder and reads "<organisation>.conf" beside it; both are
// named without a file being read.
TEST(SettingsFiles, NameTheFilesQSettingsUses)
{
    korv::testing::TemporarySettings temporary("SettingsFilesTest");
    ApplicationSettingsIn settings(temporary.path(), "VeldraTests", "SettingsFilesTest");
    EXPECT_EQ(SettingsFiles::applicationFile(), temporary.path() + "/VeldraTests/SettingsFilesTest.conf");
    EXPECT_EQ(SettingsFiles::organisationFile(), temporary.path() + "/VeldraTests.conf");
    EXPECT_EQ(QSettings().fileName(), SettingsFiles::applicationFile());
    // Nothing there yet, or regular files: nothing refused, QSettings() as before.
    EXPECT_TRUE(SettingsFiles::protectApplicationFiles().isEmpty());
    QSettings().setValue("news/lastRead", "2024-01-01");
    QSettings().sync();
    EXPECT_TRUE(SettingsFiles::protectApplicationFiles().isEmpty());
    EXPECT_EQ(QSettings().value("news/lastRead"), QVariant("2024-01-01"));
    EXPECT_TRUE(QFileInfo(SettingsFiles::applicationFile()).isFile());
}

// When the application's file, or the organisation's, is anything but a
// regular file of settings' size (or a link to one), QSettings() of the
// whole process is pointed at no file of the user's: it reads nothing from
// the refused file, writes nothing through it or beside it, and the refusal
// names the file.
TEST(SettingsFiles, ARefusedFileIsNeitherReadNorWrittenByQSettings)
{
    using veldratest::Hostile;
    for (const bool organisation : {false, true}) {
        SCOPED_TRACE(organisation ? "the organisation's file" : "the application's file");
        // The test's file is "<home>/own/<name>": the organisation "own"
        // keeps the application's file there; its own file is "own.conf".
        veldratest::expectOwnFileLeftAsItIs(
            organisation ? QStringLiteral("own.conf") : QStringLiteral("SettingsFilesTest.conf"),
            {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink, Hostile::Folder, Hostile::Huge},
            [organisation](const QString& file) {
                const QString folder = QFileInfo(file).absolutePath();
                // The organisation's file is read from the user's folder:
                // here, the test's file's own folder.
                ApplicationSettingsIn settings(organisation ? folder : QFileInfo(folder).absolutePath(), "own",
                                               "SettingsFilesTest");
                ASSERT_EQ(organisation ? SettingsFiles::organisationFile() : SettingsFiles::applicationFile(), file);
                const QStringList refusals = SettingsFiles::protectApplicationFiles();
                ASSERT_EQ(refusals.size(), 1);
                qWarning().noquote() << refusals.first(); // as the program logs it
                {
                    QSettings application;
                    EXPECT_TRUE(application.allKeys().isEmpty());
                    application.setValue("news/lastRead", "2024-01-01");
                    application.sync();
                    EXPECT_EQ(application.status(), QSettings::AccessError);
                }
                EXPECT_FALSE(QSettings().contains("news/lastRead"));
            });
    }
}

// Before QSettings writes a file it takes a lock file beside it; reading a
// lock that is a pipe waits for ever, and taking one where a folder or a
// link that leads nowhere stands never ends. Each lock file (also the one
// QSettings takes while it removes a stale lock) that is anything but a
// regular file refuses the settings file as the file itself would be
// refused, and is left as it is.
TEST(SettingsFiles, ALockFileThatIsNotARegularFileRefusesItsSettings)
{
    using veldratest::Hostile;
    for (const char* lock : {".lock", ".lock.rmlock"}) {
        veldratest::expectOwnFileLeftAsItIs(
            QStringLiteral("SettingsFilesTest.conf") + QLatin1String(lock),
            {Hostile::Pipe, Hostile::DeviceLink, Hostile::OutsideFileLink, Hostile::DanglingLink, Hostile::Folder},
            [](const QString& file) {
                const QString folder = QFileInfo(file).absolutePath();
                ApplicationSettingsIn settings(QFileInfo(folder).absolutePath(), "own", "SettingsFilesTest");
                ASSERT_TRUE(SettingsFiles::lockFiles(SettingsFiles::applicationFile()).contains(file));
                const QStringList refusals = SettingsFiles::protectApplicationFiles();
                ASSERT_EQ(refusals.size(), 1);
                qWarning().noquote() << refusals.first(); // as the program logs it
                QSettings application;
                application.setValue("news/lastRead", "2024-01-01");
                application.sync();
                EXPECT_EQ(application.status(), QSettings::AccessError);
            });
    }
}

// Dotfile managers keep settings files as links: one that leads to a regular
// file is read, and written in place (the link stays a link, the file it
// leads to keeps its mode).
TEST(SettingsFiles, ALinkToARegularFileIsReadAndWrittenInPlace)
{
    veldratest::expectLinkedOwnFileWrittenInPlace(QStringLiteral("SettingsFilesTest.conf"), [](const QString& file) {
        const QString folder = QFileInfo(file).absolutePath();
        ApplicationSettingsIn settings(QFileInfo(folder).absolutePath(), "own", "SettingsFilesTest");
        EXPECT_TRUE(SettingsFiles::protectApplicationFiles().isEmpty());
        QSettings application;
        application.setValue("news/lastRead", "2024-01-01");
        application.sync();
        EXPECT_EQ(application.status(), QSettings::NoError);
        return korv::IniSettingsFormat::toText({{QStringLiteral("news/lastRead"), QStringLiteral("2024-01-01")}});
    });
}

} // namespace
