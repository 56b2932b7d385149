#include "lumerismodel/CoreSettingsView.h"

#include <core/CoreSettings.h>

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

int CoreSettingsView::system() const
{
    return m_settings ? static_cast<int>(m_settings->measurementSystem()) : 0;
}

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
