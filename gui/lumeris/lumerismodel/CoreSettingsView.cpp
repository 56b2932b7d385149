/*
 * Exposes the core settings to the user interface as properties with plain types, turning enums
 * into ints and back. Values are read from and written to the settings object directly, and its
 * change signals are forwarded, so a change made elsewhere also reaches the view. Without
 * settings, getters return fixed defaults and setters do nothing. The import folder is also
 * checked for use before anything is written to it.
 */
#include "lumerismodel/CoreSettingsView.h"

#include <core/CoreSettings.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

CoreSettingsView::CoreSettingsView(CoreSettings* settings, QObject* parent)
    : SettingsGroupModel(settings, parent), m_settings(settings)
{
    if (!m_settings)
        return;
    connect(m_settings, &CoreSettings::importFolderChanged, this, &CoreSettingsView::importFolderChanged);
    connect(m_settings, &CoreSettings::measurementSystemChanged, this, &CoreSettingsView::systemChanged);
    connect(m_settings, &CoreSettings::radiationUnitChanged, this, &CoreSettingsView::radiationUnitChanged);
    connect(m_settings, &CoreSettings::analyticsChanged, this, &CoreSettingsView::analyticsChanged);
    connect(m_settings, &CoreSettings::optInAcceptedChanged, this, &CoreSettingsView::optInAcceptedChanged);
}

CoreSettingsView::~CoreSettingsView() = default;

// Takes the base type, so the cast is unchecked: the group passed in must really be a
// CoreSettings.
SettingsGroupModel* CoreSettingsView::create(SettingsGroup* group, QObject* parent)
{
    if (!group)
        return nullptr;
    return new CoreSettingsView(static_cast<CoreSettings*>(group), parent);
}

QString CoreSettingsView::name() const
{
    return QStringLiteral("Core settings");
}

QString CoreSettingsView::importFolder() const
{
    return m_settings ? m_settings->importFolder() : QString();
}

void CoreSettingsView::setImportFolder(const QString& folder)
{
    if (m_settings)
        m_settings->setImportFolder(folder);
}

// Returns an empty string when the folder can be used, else a translated message. A folder that
// does not exist yet is accepted if the nearest existing path above it is a directory where
// entries can be made.
QString CoreSettingsView::importFolderProblem() const
{
    if (!m_settings)
        return {};
    const QString folder = m_settings->importFolder();
    if (folder.isEmpty())
        return tr("Choose a folder to import flights into.");
    // The folder itself, else the nearest path above it that exists.
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Climbs one level at a time. For /data/a/b with only /data present, it passes /data/a and
    // stops at /data. The second condition ends the loop at the root, whose absolutePath() is
    // itself.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    const QFileInfo info(existing);
    // On Unix, making an entry in a directory takes both write and execute permission, so write
    // permission alone is not enough.
    const bool usable = info.isWritable() && info.isExecutable();
    // Equal paths mean that no climbing took place, so the messages speak of the chosen folder
    // itself; otherwise they name the ancestor that stands in the way.
    if (existing == QDir::cleanPath(QFileInfo(folder).absoluteFilePath())) {
        if (!info.isDir())
            return tr("%1 is a file, not a folder.").arg(folder);
        return usable ? QString() : tr("This folder cannot be written.");
    }
    if (!info.isDir())
        return tr("This folder cannot be made: %1 is not a folder.").arg(existing);
    return usable ? QString() : tr("This folder cannot be made: %1 cannot be written.").arg(existing);
}

int CoreSettingsView::system() const
{
    return m_settings ? static_cast<int>(m_settings->measurementSystem()) : 0;
}

// The int must be a value of MeasurementSystem::Type, as the cast does not check it.
void CoreSettingsView::setSystem(int system)
{
    if (m_settings)
        m_settings->setMeasurementSystem(static_cast<MeasurementSystem::Type>(system));
}

int CoreSettingsView::radiationUnit() const
{
    return m_settings ? static_cast<int>(m_settings->radiationUnit()) : 0;
}

void CoreSettingsView::setRadiationUnit(int unit)
{
    if (m_settings)
        m_settings->setRadiationUnit(static_cast<CoreSettings::RadiationUnit>(unit));
}

// Reads true without settings, unlike optInAccepted(), which then reads false.
bool CoreSettingsView::analytics() const
{
    return m_settings ? m_settings->analytics() : true;
}

void CoreSettingsView::setAnalytics(bool enabled)
{
    if (m_settings)
        m_settings->setAnalytics(enabled);
}

bool CoreSettingsView::optInAccepted() const
{
    return m_settings ? m_settings->optInAccepted() : false;
}

void CoreSettingsView::setOptInAccepted(bool accepted)
{
    if (m_settings)
        m_settings->setOptInAccepted(accepted);
}

} // namespace korv
