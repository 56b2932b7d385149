/*
 * Reads and writes a list of settings inside one QSettings group. The list holds guarded pointers,
 * so a setting deleted elsewhere drops out of the next pass.
 */
#include <settings/SettingsGroup.h>

#include "settings/LiveSettings_p.h"

#include <QSettings>

namespace korv {

SettingsGroup::SettingsGroup(const QString& name, QObject* parent) : SettingBase(name, parent) {}

SettingsGroup::~SettingsGroup() = default;

void SettingsGroup::addSetting(SettingBase* setting)
{
    // A group holding itself would recurse without end in `read` and `write`.
    if (!setting || setting == this || m_settings.contains(setting))
        return;
    m_settings.append(setting);
}

QList<SettingBase*> SettingsGroup::settings() const
{
    return liveSettings(m_settings);
}

bool SettingsGroup::read(QSettings& settings)
{
    bool found = false;
    settings.beginGroup(name());
    // The call stands left of `||`, so settings after the first one found are still read.
    for (SettingBase* setting : this->settings())
        found = setting->read(settings) || found;
    settings.endGroup();
    return found;
}

bool SettingsGroup::write(QSettings& settings) const
{
    // An empty group counts as written.
    bool written = true;
    settings.beginGroup(name());
    for (SettingBase* setting : this->settings())
        written = setting->write(settings) && written;
    settings.endGroup();
    return written;
}

} // namespace korv
