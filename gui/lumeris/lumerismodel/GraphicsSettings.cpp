/*
 * Keeps the dark palette choice as a stored setting and passes each change on to the palettes
 * manager.
 */
#include "lumerismodel/GraphicsSettings.h"

#include <colorsmodel/PalettesManager.h>

namespace korv {

GraphicsSettings::GraphicsSettings(QObject* parent)
    : SettingsGroup(QStringLiteral("graphics"), parent), m_dark(QStringLiteral("dark"), true)
{
    addSetting(&m_dark);
    // Qt calls slots in connection order, so the palettes have already been switched when
    // darkChanged reaches its listeners.
    connect(&m_dark, &SettingBase::changed, this, &GraphicsSettings::onDarkChanged);
    connect(&m_dark, &SettingBase::changed, this, &GraphicsSettings::darkChanged);
    PalettesManager::get()->setDark(m_dark.value());
}

GraphicsSettings::~GraphicsSettings() = default;

bool GraphicsSettings::useDarkPalette() const
{
    return m_dark.value();
}

void GraphicsSettings::setUseDarkPalette(bool dark)
{
    m_dark.setValue(dark);
    Q_EMIT edited();
}

void GraphicsSettings::onDarkChanged()
{
    PalettesManager::get()->setDark(m_dark.value());
}

} // namespace korv
