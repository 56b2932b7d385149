#pragma once

#include <settings/SettingBase.h>

#include <QSettings>

namespace settingstest {

/// A number setting that keeps its value in memory and counts its reads.
class NumberSetting : public korv::SettingBase
{
public:
    NumberSetting(const QString& name, int value) : SettingBase(name), m_value(value) {}

    bool read(QSettings& settings) override
    {
        ++reads;
        const bool found = settings.contains(name());
        m_value = settings.value(name(), m_value).toInt();
        return found;
    }
    bool write(QSettings& settings) const override
    {
        settings.setValue(name(), m_value);
        return writable;
    }

    int m_value;
    int reads = 0;
    bool writable = true;
};

} // namespace settingstest
