/*
 * Works out from the settings, on each read, whether the opt-in question is still open, and writes
 * the answer back there.
 */
#include "lumerisitems/StartupPopupModel.h"

#include <core/CoreSettings.h>

namespace korv {

StartupPopupModel::StartupPopupModel(CoreSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (m_settings)
        connect(m_settings, &CoreSettings::optInAcceptedChanged, this, &StartupPopupModel::showPopupChanged);
}

StartupPopupModel::~StartupPopupModel() = default;

bool StartupPopupModel::showPopup() const { return !m_settings || !m_settings->optInAccepted(); }

void StartupPopupModel::save(bool analytics)
{
    if (!m_settings)
        return;
    // No signal is emitted here: showPopupChanged follows from the settings' own signal.
    m_settings->setOptInAccepted(true);
    m_settings->setAnalytics(analytics);
}

} // namespace korv
