#pragma once

#include <QLoggingCategory>
#include <QString>

namespace korv {

Q_DECLARE_LOGGING_CATEGORY(settingsLog)

/// What the user is told of a settings file that was refused (`why` names
/// the file and says why).
QString refusedSettingsText(const QString& why);

} // namespace korv
