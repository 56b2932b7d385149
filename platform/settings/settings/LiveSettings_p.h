#pragma once

#include <settings/SettingBase.h>

#include <QList>
#include <QPointer>

namespace korv {

/// The settings of `held` that still exist, in order.
inline QList<SettingBase*> liveSettings(const QList<QPointer<SettingBase>>& held)
{
    QList<SettingBase*> live;
    for (const QPointer<SettingBase>& setting : held)
        if (setting)
            live.append(setting);
    return live;
}

} // namespace korv
