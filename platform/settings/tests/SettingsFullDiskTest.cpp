/*
 * Checks that saving settings to a full disk fails openly and leaves the earlier files byte for
 * byte as they were. The test writes both files while there is room and keeps their bytes, then
 * fills the disk, changes the values and saves again, once through the register and once through
 * QSettings. It then compares the status, the contents, the folder listing and the log, and
 * releases the disk before the next round.
 */
#include <settings/IniSettingsFormat.h>
#include <settings/SettingsRegister.h>

#include "NumberSetting.h"

#include <fulldisk/FullDisk.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using settingstest::NumberSetting;

namespace {

// A file that cannot be opened gives a marker text, so a lost file does not pass for an empty one
// in the comparisons.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class SettingsFullDisk : public korv::testing::FullDiskTest
{
};

} // namespace

// Both settings files: the register's (the screens' settings) and the one
// QSettings() and Qt Labs Settings keep (the services'), on a disk with no
// room left, and with room for QSettings' lock file only.
TEST_F(SettingsFullDisk, AWriteThatFindsNoRoomKeepsTheOldFilesAndSaysWhy)
{
    SettingsRegister screens;
    screens.setFilePath(disk().filePath("Lumeris.ini"));
    NumberSetting units(QStringLiteral("units"), 1);
    screens.registerSetting(&units);
    ASSERT_TRUE(screens.write());
    const QString services = disk().filePath("Lumeris.conf");
    {
        // The block ends the QSettings, which stores its pending value, so the file exists when
        // its bytes are read below.
        QSettings settings(services, IniSettingsFormat::format());
        settings.setValue("LeftBar/expanded", true);
    }
    const QByteArray oldScreens = readFile(screens.filePath());
    const QByteArray oldServices = readFile(services);
    ASSERT_FALSE(oldServices.isEmpty());

    for (const qint64 room : {0, 4096}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(disk().fill(room)) << qPrintable(disk().error());
        veldratest::LogCapture log;
        // The file still holds 1, so a write that got through would show in the comparison.
        units.m_value = 2;
        EXPECT_FALSE(screens.write());
        QSettings::Status status = QSettings::NoError;
        {
            QSettings settings(services, IniSettingsFormat::format());
            settings.setValue("LeftBar/expanded", false);
            settings.setValue("news/lastRead", QString(300, 'y'));
            settings.sync();
            // Taken before the QSettings is destroyed; the files are compared after the block,
            // when its last attempt is over too.
            status = settings.status();
        }
        EXPECT_EQ(status, QSettings::AccessError);
        EXPECT_EQ(readFile(screens.filePath()), oldScreens);
        EXPECT_EQ(readFile(services), oldServices);
        // A lock file left behind would show up in this listing.
        EXPECT_EQ(QDir(disk().path()).entryList(QDir::Files), QStringList({"Lumeris.conf", "Lumeris.ini"}));
        EXPECT_EQ(log.find(QtWarningMsg, "The settings were not saved to").size(), 1);
        if (room > 0) {
            // With room for the lock, the write itself finds none, and says so.
            // (QSettings tries once more as it is destroyed.)
            const auto failures = log.find(QtWarningMsg, "Could not write the settings file");
            ASSERT_FALSE(failures.isEmpty());
            QStringList texts;
            for (const auto& failure : failures)
                texts.append(failure.text);
            for (const QString& file : {screens.filePath(), services}) {
                const QString expected =
                    QStringLiteral("Could not write the settings file %1: %2").arg(file, qt_error_string(ENOSPC));
                EXPECT_TRUE(texts.contains(expected)) << qPrintable(texts.join("\n"));
            }
        }
        ASSERT_TRUE(disk().release());
    }
}
