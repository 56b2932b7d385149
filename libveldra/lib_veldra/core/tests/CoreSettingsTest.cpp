#include <core/CoreSettings.h>

#include <settings/SettingsRegister.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace korv;

namespace {

const QString DefaultFolder = QStringLiteral("/home/u/Documents/Lumeris");

class CoreSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reg.setFilePath(path());
        reg.registerSetting(&settings);
    }

    QString path() const { return dir.filePath("veldra.ini"); }

    /// Writes `value` under "core/<key>" of the register's file.
    void store(const QString& key, const QVariant& value)
    {
        QSettings file(path(), QSettings::IniFormat);
        file.setValue(QStringLiteral("core/") + key, value);
        file.sync();
        ASSERT_EQ(file.status(), QSettings::NoError);
    }

    QTemporaryDir dir;
    SettingsRegister reg;
    CoreSettings settings{DefaultFolder};
};

TEST_F(CoreSettingsTest, StartsAtTheDefaults)
{
    EXPECT_EQ(settings.name(), QStringLiteral("core"));
    EXPECT_EQ(settings.importFolder(), DefaultFolder);
    EXPECT_EQ(settings.measurementSystem(), MeasurementSystem::Metric);
    EXPECT_EQ(settings.radiationUnit(), CoreSettings::Sievert);
    EXPECT_TRUE(settings.analytics());
    EXPECT_FALSE(settings.optInAccepted());
    QStringList keys;
    for (SettingBase* setting : settings.settings())
        keys << setting->name();
    EXPECT_EQ(keys, (QStringList{"importfolder", "measurementsystem", "radiationUnit", "analytics", "optInAccepted"}));
}

struct SetterCase
{
    const char* name;
    std::function<void(CoreSettings&)> set;
    void (CoreSettings::*signal)();
};

class CoreSettingsSetters : public CoreSettingsTest, public ::testing::WithParamInterface<SetterCase>
{
};

TEST_P(CoreSettingsSetters, ChangeSignalsOnlyOnAChangeEditedOnEveryCall)
{
    QSignalSpy changed(&settings, GetParam().signal);
    QSignalSpy edited(&settings, &SettingBase::edited);
    QSignalSpy registerEdited(&reg, &SettingsRegister::edited);
    GetParam().set(settings);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    GetParam().set(settings); // the same value again
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(registerEdited.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    CoreSettings, CoreSettingsSetters,
    ::testing::Values(
        SetterCase{"importfolder", [](CoreSettings& s) { s.setImportFolder("/data/in"); },
                   &CoreSettings::importFolderChanged},
        SetterCase{"measurementsystem", [](CoreSettings& s) { s.setMeasurementSystem(MeasurementSystem::Imperial); },
                   &CoreSettings::measurementSystemChanged},
        SetterCase{"radiationUnit", [](CoreSettings& s) { s.setRadiationUnit(CoreSettings::Rem); },
                   &CoreSettings::radiationUnitChanged},
        SetterCase{"analytics", [](CoreSettings& s) { s.setAnalytics(false); }, &CoreSettings::analyticsChanged},
        SetterCase{"optInAccepted", [](CoreSettings& s) { s.setOptInAccepted(true); },
                   &CoreSettings::optInAcceptedChanged}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// A path is one line: an import folder with a line feed or another control
// character is refused, and nothing is stored or marked edited.
TEST_F(CoreSettingsTest, AnImportFolderWithAControlCharacterIsRefused)
{
    settings.setImportFolder(QStringLiteral("/data/lib2"));
    QSignalSpy changed(&settings, &CoreSettings::importFolderChanged);
    QSignalSpy edited(&settings, &SettingBase::edited);
    for (const QString& folder : {QStringLiteral("/data/lib2\n"), QStringLiteral("/data/\rlib"),
                                  QStringLiteral("/data/lib\t2"), QStringLiteral("/data/lib") + QChar(0x7f),
                                  QStringLiteral("/data/lib") + QChar(0x85)}) {
        settings.setImportFolder(folder);
        EXPECT_EQ(settings.importFolder(), QStringLiteral("/data/lib2")) << qPrintable(folder);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edited.count(), 0);
    settings.setImportFolder(QString::fromUtf8("/data/vol été 2"));
    EXPECT_EQ(settings.importFolder(), QString::fromUtf8("/data/vol été 2"));
}

// An import folder stored with line breaks (by a field that took Enter into
// the path) is read without them at either end, and stored so once the
// reading is over; a space a folder's name ends in is kept, and so is a path
// without line breaks.
TEST_F(CoreSettingsTest, AnImportFolderStoredWithLineBreaksIsReadAndStoredWithout)
{
    QObject::connect(&reg, &SettingsRegister::edited, &reg, &SettingsRegister::write);
    const struct
    {
        QString stored;
        QString read;
    } cases[] = {
        {QStringLiteral("/data/lib2\n"), QStringLiteral("/data/lib2")},
        {QStringLiteral("/data/lib2\r\n\n"), QStringLiteral("/data/lib2")},
        {QStringLiteral("\n/data/lib2"), QStringLiteral("/data/lib2")},
        {QStringLiteral("/data/lib2 \n"), QStringLiteral("/data/lib2 ")},
        {QStringLiteral("/data/lib 2 "), QStringLiteral("/data/lib 2 ")},
    };
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(qPrintable(stored));
        store(QStringLiteral("importfolder"), stored);
        QSignalSpy edited(&settings, &SettingBase::edited);
        EXPECT_TRUE(reg.read());
        EXPECT_EQ(settings.importFolder().toStdString(), read.toStdString());
        QCoreApplication::processEvents();
        EXPECT_EQ(edited.count(), stored == read ? 0 : 1);
        QSettings file(path(), QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("core/importfolder")).toString().toStdString(), read.toStdString());
    }
}

TEST_F(CoreSettingsTest, RoundTripThroughTheRegistersIniFile)
{
    settings.setImportFolder(QStringLiteral("/data/flights"));
    settings.setMeasurementSystem(MeasurementSystem::Imperial);
    settings.setRadiationUnit(CoreSettings::Rem);
    settings.setAnalytics(false);
    settings.setOptInAccepted(true);
    ASSERT_TRUE(reg.write());

    // The file is an INI file with the group "core"; the measurement system
    // is kept in its data-stream form, under its type's name.
    QFile raw(path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.startsWith("[core]\n")) << text.constData();
    QByteArray systemLine;
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("measurementsystem="))
            systemLine = line;
    EXPECT_TRUE(systemLine.contains("@Variant(")) << text.constData();
    EXPECT_TRUE(systemLine.contains("korv::MeasurementSystem::Type")) << text.constData();
    EXPECT_TRUE(text.contains("radiationUnit=1\n")) << text.constData();
    EXPECT_TRUE(text.contains("analytics=false\n")) << text.constData();

    SettingsRegister again;
    again.setFilePath(path());
    CoreSettings loaded(DefaultFolder);
    again.registerSetting(&loaded);
    QSignalSpy folder(&loaded, &CoreSettings::importFolderChanged);
    QSignalSpy system(&loaded, &CoreSettings::measurementSystemChanged);
    QSignalSpy unit(&loaded, &CoreSettings::radiationUnitChanged);
    QSignalSpy analytics(&loaded, &CoreSettings::analyticsChanged);
    QSignalSpy optIn(&loaded, &CoreSettings::optInAcceptedChanged);
    QSignalSpy edited(&loaded, &SettingBase::edited);
    EXPECT_TRUE(again.read());
    EXPECT_EQ(loaded.importFolder(), QStringLiteral("/data/flights"));
    EXPECT_EQ(loaded.measurementSystem(), MeasurementSystem::Imperial);
    EXPECT_EQ(loaded.radiationUnit(), CoreSettings::Rem);
    EXPECT_FALSE(loaded.analytics());
    EXPECT_TRUE(loaded.optInAccepted());
    for (QSignalSpy* spy : {&folder, &system, &unit, &analytics, &optIn})
        EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(edited.count(), 0); // reading is not an edit

    // Reading values equal to the current ones changes nothing.
    EXPECT_TRUE(again.read());
    for (QSignalSpy* spy : {&folder, &system, &unit, &analytics, &optIn})
        EXPECT_EQ(spy->count(), 1);
}

TEST_F(CoreSettingsTest, AMissingKeyKeepsTheDefaultAndReportsNotFound)
{
    store(QStringLiteral("analytics"), false);
    QSignalSpy folder(&settings, &CoreSettings::importFolderChanged);
    QSignalSpy analytics(&settings, &CoreSettings::analyticsChanged);
    for (SettingBase* setting : settings.settings()) {
        QSettings file(path(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("core"));
        EXPECT_EQ(setting->read(file), setting->name() == QStringLiteral("analytics")) << qPrintable(setting->name());
    }
    EXPECT_EQ(settings.importFolder(), DefaultFolder);
    EXPECT_EQ(folder.count(), 0);
    EXPECT_FALSE(settings.analytics()); // a first read that finds false reports it
    EXPECT_EQ(analytics.count(), 1);
}

TEST_F(CoreSettingsTest, ATextThatIsNotANumberReadsAsZeroForTheRadiationUnit)
{
    settings.setRadiationUnit(CoreSettings::Rem);
    store(QStringLiteral("radiationUnit"), QStringLiteral("millirem"));
    QSignalSpy unit(&settings, &CoreSettings::radiationUnitChanged);
    EXPECT_TRUE(reg.read());
    EXPECT_EQ(settings.radiationUnit(), CoreSettings::Sievert);
    EXPECT_EQ(unit.count(), 1);
}

TEST(Setting, AValueThatDoesNotConvertIsTheZeroValueNotTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings file(dir.filePath("s.ini"), QSettings::IniFormat);
    file.setValue("n", QStringLiteral("twelve"));
    file.setValue("m", QStringLiteral("12"));
    Setting<int> n(QStringLiteral("n"), 5);
    Setting<int> m(QStringLiteral("m"), 5);
    EXPECT_TRUE(n.read(file));
    EXPECT_EQ(n.value(), 0);
    EXPECT_EQ(n.defaultValue(), 5);
    EXPECT_TRUE(m.read(file)); // a text that converts
    EXPECT_EQ(m.value(), 12);
}

} // namespace
