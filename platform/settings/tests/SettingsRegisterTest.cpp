#include <settings/SettingsGroup.h>
#include <settings/IniSettingsFormat.h>
#include <settings/SettingsRegister.h>

#include "NumberSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>

using namespace korv;
using settingstest::NumberSetting;

namespace {

class SettingsRegisterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reg.setFilePath(dir.filePath("settings.ini"));
    }

    QTemporaryDir dir;
    SettingsRegister reg;
};

TEST_F(SettingsRegisterTest, WritesAndReadsEveryRegisteredGroupInItsIniFile)
{
    SettingsGroup core(QStringLiteral("core"));
    NumberSetting a(QStringLiteral("a"), 7);
    core.addSetting(&a);
    NumberSetting top(QStringLiteral("top"), 3);
    reg.registerSetting(&core);
    reg.registerSetting(&top);
    reg.registerSetting(&core); // once only
    reg.registerSetting(nullptr);
    EXPECT_EQ(reg.settings(), (QList<SettingBase*>{&core, &top}));

    EXPECT_FALSE(reg.read()); // no file yet: nothing found
    ASSERT_TRUE(reg.write());
    QSettings file(dir.filePath("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(file.value("core/a").toInt(), 7);
    EXPECT_EQ(file.value("top").toInt(), 3);

    file.setValue("core/a", 11);
    file.sync();
    a.m_value = 0;
    EXPECT_TRUE(reg.read());
    EXPECT_EQ(a.m_value, 11);
    EXPECT_EQ(a.reads, 2);
}

TEST_F(SettingsRegisterTest, RelaysEditsAndForgetsDeletedSettings)
{
    QSignalSpy edited(&reg, &SettingsRegister::edited);
    auto* gone = new NumberSetting(QStringLiteral("gone"), 1);
    NumberSetting kept(QStringLiteral("kept"), 2);
    reg.registerSetting(gone);
    reg.registerSetting(&kept);
    emit kept.edited();
    emit kept.changed(); // a change by reading is not an edit
    EXPECT_EQ(edited.count(), 1);

    delete gone;
    EXPECT_EQ(reg.settings(), QList<SettingBase*>{&kept});
    EXPECT_TRUE(reg.write());
}

TEST_F(SettingsRegisterTest, WriteFailsWhenASettingOrTheFileFails)
{
    NumberSetting setting(QStringLiteral("n"), 1);
    reg.registerSetting(&setting);
    setting.writable = false;
    EXPECT_FALSE(reg.write());

    setting.writable = true;
    reg.setFilePath(dir.path()); // a folder cannot be written as a file
    EXPECT_FALSE(reg.write());
}

// The register's file is the program's own. Whatever else stands in its place
// (a pipe, a link to a device node or that leads nowhere, a folder), or in
// the place of a lock file QSettings takes to write it, is neither read nor
// written and stays exactly as it was, nothing is made beside it, the
// settings keep their values, and one warning names the file.
TEST(SettingsRegisterFile, WhatIsNotARegularFileIsLeftAsItIs)
{
    using veldratest::Hostile;
    for (const char* name : {"Lumeris.ini", "Lumeris.ini.lock", "Lumeris.ini.lock.rmlock"}) {
        veldratest::expectOwnFileLeftAsItIs(
            QLatin1String(name),
            {Hostile::Pipe, Hostile::DeviceLink, Hostile::DanglingLink, Hostile::Folder},
            [](const QString& found) {
                // The register's file, beside its lock files.
                const QString file = found.left(found.lastIndexOf(QStringLiteral("Lumeris.ini")) + 11);
                SettingsRegister screens;
                screens.setFilePath(file);
                NumberSetting a(QStringLiteral("a"), 7);
                screens.registerSetting(&a);
                EXPECT_FALSE(screens.read());
                EXPECT_EQ(a.m_value, 7);
                a.m_value = 8;
                EXPECT_FALSE(screens.write());
                EXPECT_FALSE(screens.write());
            });
    }
}

// A file kept as a link to a regular file (a dotfile manager's) is read and
// written in place.
TEST(SettingsRegisterFile, ALinkToARegularFileIsReadAndWrittenInPlace)
{
    veldratest::expectLinkedOwnFileWrittenInPlace(QStringLiteral("Lumeris.ini"), [](const QString& file) {
        SettingsRegister screens;
        screens.setFilePath(file);
        NumberSetting a(QStringLiteral("a"), 7);
        screens.registerSetting(&a);
        EXPECT_FALSE(screens.read()); // the file there holds no setting yet
        a.m_value = 8;
        EXPECT_TRUE(screens.write());
        a.m_value = 0;
        EXPECT_TRUE(screens.read());
        EXPECT_EQ(a.m_value, 8);
        return korv::IniSettingsFormat::toText({{QStringLiteral("a"), 8}});
    });
}

// Settings are a few kilobytes: a file larger than 1 MiB is not read, and not
// written over either.
TEST_F(SettingsRegisterTest, AFileLargerThanSettingsAreIsLeftAsItIs)
{
    const QString file = dir.filePath("settings.ini");
    {
        QFile big(file);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("a=11\n");
        big.write(QByteArray(1 << 20, ';'));
    }
    const QString before = veldratest::describe(file);
    NumberSetting a(QStringLiteral("a"), 7);
    reg.registerSetting(&a);
    veldratest::LogCapture log;
    EXPECT_FALSE(reg.read());
    EXPECT_EQ(a.m_value, 7);
    EXPECT_FALSE(reg.write());
    EXPECT_EQ(veldratest::describe(file), before);
    const auto warnings = log.find(QtWarningMsg, QString());
    ASSERT_EQ(warnings.size(), 1) << qPrintable(log.texts().join('\n').left(2000));
    EXPECT_TRUE(warnings.first().text.contains(file)) << qPrintable(warnings.first().text.left(2000));
}

TEST(SettingsRegisterInstance, IsMadeOnFirstUseAndAgainAfterDeletion)
{
    SettingsRegister* first = SettingsRegister::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SettingsRegister::get(), first);
    EXPECT_EQ(first->parent(), nullptr);
    delete first;
    SettingsRegister* second = SettingsRegister::get();
    ASSERT_NE(second, nullptr);
    delete second;
}

} // namespace
