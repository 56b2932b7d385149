#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace korv::testing {

/// Points the application's QSettings (organisation "VeldraTests", the given
/// application name) at an empty temporary folder for as long as it lives,
/// so tests that configure services through settings never touch the
/// user's own. Check `isValid` before use.
class TemporarySettings
{
public:
    explicit TemporarySettings(const QString& applicationName)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VeldraTests"));
        QCoreApplication::setApplicationName(applicationName);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings().clear();
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace korv::testing
