/*
 * Checks that a settings group stores its members under "<group>/<name>" and passes reads and
 * writes on to them. The tests share a fixture that opens one INI file in a temporary folder; each
 * QSettings has to be destroyed before the next one is opened, so that what it wrote is in the
 * file. The group refers to settings the tests own, and a deleted one must drop out of it.
 */
#include <settings/SettingsGroup.h>

#include <veldratest/QtPrinters.h>

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

/// A text setting that keeps its value in memory.
class TextSetting : public SettingBase
{
public:
    TextSetting(const QString& name, const QString& value) : SettingBase(name), m_value(value) {}

    bool read(QSettings& settings) override
    {
        const bool found = settings.contains(name());
        const QString value = settings.value(name(), m_value).toString();
        // Only a value that differs is announced, which lets the test below count one change for
        // "en" becoming "fi".
        if (value != m_value) {
            m_value = value;
            emit changed();
        }
        return found;
    }
    bool write(QSettings& settings) const override
    {
        settings.setValue(name(), m_value);
        return true;
    }

    QString m_value;
};

class SettingsGroups : public ::testing::Test
{
protected:
    std::unique_ptr<QSettings> open() { return std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsGroups, ReadAndWriteTheAddedSettingsInsideTheGroup)
{
    SettingsGroup group("core");
    TextSetting folder("importfolder", "/home/user/Documents/Veldra");
    TextSetting language("language", "en");
    group.addSetting(&folder);
    group.addSetting(&language);
    // Adding a setting twice, adding null and adding the group to itself must all leave the list
    // as it was.
    group.addSetting(&folder);
    group.addSetting(nullptr);
    group.addSetting(&group);
    EXPECT_EQ(group.name(), "core");
    EXPECT_EQ(group.settings(), (QList<SettingBase*>{&folder, &language}));

    {
        auto settings = open();
        EXPECT_FALSE(group.read(*settings)); // nothing stored yet
        EXPECT_TRUE(group.write(*settings));
    }
    {
        auto settings = open();
        EXPECT_EQ(settings->value("core/importfolder").toString(), "/home/user/Documents/Veldra");
        EXPECT_EQ(settings->value("core/language").toString(), "en");
        EXPECT_FALSE(settings->contains("importfolder"));
        settings->setValue("core/language", "fi");
    }

    TextSetting fresh("language", "en");
    SettingsGroup other("core");
    other.addSetting(&fresh);
    int changes = 0;
    QObject::connect(&fresh, &SettingBase::changed, [&] { ++changes; });
    auto settings = open();
    EXPECT_TRUE(other.read(*settings));
    EXPECT_EQ(fresh.m_value, "fi");
    EXPECT_EQ(changes, 1);
    // After reading, the QSettings must be back at its top level, or later keys used on it would
    // get the "core/" prefix.
    EXPECT_TRUE(settings->group().isEmpty());
}

TEST_F(SettingsGroups, ASettingDeletedAfterBeingAddedIsLeftOut)
{
    SettingsGroup group("graphics");
    auto dark = std::make_unique<TextSetting>("dark", "true");
    TextSetting kept("kept", "1");
    group.addSetting(dark.get());
    group.addSetting(&kept);
    // Deleted while still listed in the group; the list and the write below must both pass over
    // it.
    dark.reset();
    EXPECT_EQ(group.settings(), (QList<SettingBase*>{&kept}));
    auto settings = open();
    EXPECT_TRUE(group.write(*settings));
    EXPECT_EQ(settings->allKeys(), QStringList({"graphics/kept"}));
}
