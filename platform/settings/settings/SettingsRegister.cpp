#include <settings/SettingsRegister.h>

#include "settings/LiveSettings_p.h"
#include "settings/SettingsLogging_p.h"

#include <settings/IniSettingsFormat.h>

#include <QCoreApplication>
#include <QSettings>

namespace korv {

namespace {

QString defaultFilePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

} // namespace

SettingsRegister::SettingsRegister(QObject* parent) : QObject(parent) {}

SettingsRegister::~SettingsRegister() = default;

SettingsRegister* SettingsRegister::get()
{
    static QPointer<SettingsRegister> instance;
    if (!instance)
        instance = new SettingsRegister();
    return instance;
}

void SettingsRegister::registerSetting(SettingBase* setting)
{
    if (!setting || m_settings.contains(setting))
        return;
    m_settings.append(setting);
    connect(setting, &SettingBase::edited, this, &SettingsRegister::edited);
}

QList<SettingBase*> SettingsRegister::settings() const
{
    return liveSettings(m_settings);
}

QString SettingsRegister::filePath() const
{
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

void SettingsRegister::setFilePath(const QString& path)
{
    m_filePath = path;
}

bool SettingsRegister::read()
{
    QSettings file(filePath(), IniSettingsFormat::format());
    bool found = false;
    for (SettingBase* setting : settings())
        found = setting->read(file) || found;
    return found;
}

bool SettingsRegister::write()
{
    QSettings file(filePath(), IniSettingsFormat::format());
    bool written = true;
    for (SettingBase* setting : settings())
        written = setting->write(file) && written;
    file.sync();
    if (file.status() != QSettings::NoError) {
        // The format has said why when its own write failed.
        qCWarning(settingsLog) << "The settings were not saved to" << file.fileName() << "( status" << file.status()
                               << "): the file stays as it was";
        return false;
    }
    return written;
}

} // namespace korv
