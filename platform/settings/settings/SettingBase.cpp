/*
 * Holds a setting's fixed name; subclasses supply the reading and writing.
 */
#include <settings/SettingBase.h>

namespace korv {

SettingBase::SettingBase(const QString& name, QObject* parent) : QObject(parent), m_name(name) {}

SettingBase::~SettingBase() = default;

QString SettingBase::name() const
{
    return m_name;
}

} // namespace korv
