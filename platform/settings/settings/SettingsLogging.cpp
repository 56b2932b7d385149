/*
 * Defines the settings' log category and the text about a refused settings file, which the
 * register both logs and tells the user.
 */
#include "settings/SettingsLogging_p.h"

#include <QCoreApplication>

namespace korv {

Q_LOGGING_CATEGORY(settingsLog, "settings.default")

QString refusedSettingsText(const QString& why)
{
    return QCoreApplication::translate("korv::SettingsFiles",
                                       "The settings were not read: %1. The program runs on its defaults and "
                                       "writes no settings there.")
        .arg(why);
}

} // namespace korv
