/*
 * Stores the group pointer unchecked, so a model built on null returns null from settings.
 */
#include <settingsview/SettingsGroupModel.h>

namespace korv {

SettingsGroupModel::SettingsGroupModel(SettingsGroup* group, QObject* parent) : QObject(parent), m_group(group) {}

SettingsGroupModel::~SettingsGroupModel() = default;

SettingsGroup* SettingsGroupModel::settings() const
{
    return m_group;
}

} // namespace korv
