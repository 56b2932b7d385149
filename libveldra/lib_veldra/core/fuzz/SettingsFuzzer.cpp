// libFuzzer target for the settings files: every input is read as the
// program reads its settings file (its own INI reader, "@Variant(...)" values
// included) into a group of the settings the core keeps, one of each kind
// the program uses (text, measurement system, number, switch). What was read
// is written to a second file and must read back the same.

#include <core/Setting.h>
#include <settings/IniSettingsFormat.h>
#include <settings/SettingsGroup.h>
#include <units/MeasurementSystem.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Group : korv::SettingsGroup
{
    Group() : korv::SettingsGroup(QStringLiteral("core"))
    {
        for (korv::SettingBase* setting : std::initializer_list<korv::SettingBase*>{
                 &folder, &system, &unit, &analytics, &optIn})
            addSetting(setting);
    }

    bool operator==(const Group& other) const
    {
        return folder.value() == other.folder.value() && system.value() == other.system.value()
            && unit.value() == other.unit.value() && analytics.value() == other.analytics.value()
            && optIn.value() == other.optIn.value();
    }

    korv::Setting<QString> folder{QStringLiteral("importfolder"), QStringLiteral("/home/user/Documents/Lumeris")};
    korv::Setting<korv::MeasurementSystem::Type> system{QStringLiteral("measurementsystem"),
                                                         korv::MeasurementSystem::Metric};
    korv::Setting<int> unit{QStringLiteral("radiationUnit"), 0};
    korv::Setting<bool> analytics{QStringLiteral("analytics"), true};
    korv::Setting<bool> optIn{QStringLiteral("optInAccepted"), false};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    korv::MeasurementSystem::registerTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Lumeris.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    Group read;
    {
        QSettings settings(path, korv::IniSettingsFormat::format());
        read.read(settings);
    }
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy.ini"));
    QFile::remove(copy);
    {
        QSettings settings(copy, korv::IniSettingsFormat::format());
        if (!read.write(settings))
            std::abort();
    }
    Group again;
    QSettings settings(copy, korv::IniSettingsFormat::format());
    again.read(settings);
    if (!(again == read))
        std::abort(); // a value that does not survive its own file
    return 0;
}
