/*
 * Keeps page urls and model creators together in one map, keyed by class name. Both getSetting and
 * create read it through get(key), so an unknown key yields an empty url or a null model, not an
 * error.
 */
#include <settingsview/SettingsFactory.h>

#include <settings/SettingsGroup.h>

#include <QPointer>

namespace korv {

SettingsFactory::SettingsFactory() : SettingsFactory(static_cast<QObject*>(nullptr)) {}

SettingsFactory::SettingsFactory(QObject* parent) : QObject(parent) {}

SettingsFactory::SettingsFactory(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

SettingsFactory::~SettingsFactory() = default;

SettingsFactory* SettingsFactory::get()
{
    // The guarded pointer turns null if the instance is deleted; the next call then makes an empty
    // registry, without the earlier registrations.
    static QPointer<SettingsFactory> instance;
    if (!instance)
        instance = new SettingsFactory;
    return instance;
}

QString SettingsFactory::typeKeyOf(const std::type_info& type)
{
    return QString::fromLatin1(type.name());
}

QString SettingsFactory::typeKey(const SettingsGroup* group)
{
    // Dereferencing matters: typeid(group) would name the pointer type and match no registered
    // class.
    return group ? typeKeyOf(typeid(*group)) : QString();
}

void SettingsFactory::registerSetting(const QString& key, const QString& url, Creator creator)
{
    m_pages.insert(key, qMakePair(url, creator));
}

QString SettingsFactory::getSetting(const QString& key) const
{
    return get(key).first;
}

SettingsGroupModel* SettingsFactory::create(SettingsGroup* group, QObject* parent) const
{
    if (!group)
        return nullptr;
    const Creator creator = get(typeKey(group)).second;
    // Also covers a page registered with a null creator.
    return creator ? creator(group, parent) : nullptr;
}

QPair<QString, SettingsFactory::Creator> SettingsFactory::get(const QString& key) const
{
    return m_pages.value(key, qMakePair(QString(), Creator(nullptr)));
}

} // namespace korv
