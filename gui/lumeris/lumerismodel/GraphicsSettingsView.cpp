/*
 * Passes the dark palette flag of a graphics settings group on to its settings page. Reads and
 * writes go straight to the group and its change signal is relayed, so no copy is kept here.
 */
#include "lumerismodel/GraphicsSettingsView.h"

#include "lumerismodel/GraphicsSettings.h"

namespace korv {

GraphicsSettingsView::GraphicsSettingsView(GraphicsSettings* settings, QObject* parent)
    : SettingsGroupModel(settings, parent), m_settings(settings)
{
    if (m_settings)
        connect(m_settings, &GraphicsSettings::darkChanged, this, &GraphicsSettingsView::darkChanged);
}

GraphicsSettingsView::~GraphicsSettingsView() = default;

SettingsGroupModel* GraphicsSettingsView::create(SettingsGroup* group, QObject* parent)
{
    if (!group)
        return nullptr;
    // The static cast checks nothing at run time, so the group passed in must really be a
    // GraphicsSettings.
    return new GraphicsSettingsView(static_cast<GraphicsSettings*>(group), parent);
}

QString GraphicsSettingsView::name() const
{
    return QStringLiteral("Graphics");
}

bool GraphicsSettingsView::dark() const
{
    return m_settings ? m_settings->useDarkPalette() : true;
}

void GraphicsSettingsView::setDark(bool dark)
{
    if (m_settings)
        m_settings->setUseDarkPalette(dark);
}

} // namespace korv
