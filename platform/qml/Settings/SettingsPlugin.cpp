// The `Settings` QML module: the page host "qrc:/settings/qml/view/
// settings-columnview.qml" (registered as `SettingsColumnView`) and the root
// of the pages, `SettingsPage`. The host's helper, the singleton
// `SettingsPages` of the private module `Settings.impl`, lists the groups of
// the application's settings register (what the host shows unless it is
// given other groups), finds the page registered for a settings group
// through SettingsFactory by the group's run-time type name and makes the
// model that page binds to. Both modules are protected at major version 1.
#include <settingsview/SettingsFactory.h>
#include <settingsview/SettingsGroupModel.h>

#include <settings/SettingsGroup.h>
#include <settings/SettingsRegister.h>

#include <QQmlExtensionPlugin>
#include <QtQml>

namespace {

class SettingsPages : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The settings groups registered with the application's settings
    /// register, in the order registered (single settings left out).
    Q_INVOKABLE QList<QObject*> groups() const
    {
        QList<QObject*> found;
        for (korv::SettingBase* setting : korv::SettingsRegister::get()->settings()) {
            if (auto* group = qobject_cast<korv::SettingsGroup*>(setting))
                found.append(group);
        }
        return found;
    }

    /// The url of the page registered for the group's class, or "".
    Q_INVOKABLE QString pageFor(QObject* group) const
    {
        auto* settings = qobject_cast<korv::SettingsGroup*>(group);
        if (!settings)
            return QString();
        return korv::SettingsFactory::get()->getSetting(korv::SettingsFactory::typeKey(settings));
    }

    /// A new model of the group for its page, owned by `parent`; null when
    /// no page is registered for its class.
    Q_INVOKABLE QObject* modelFor(QObject* group, QObject* parent) const
    {
        auto* settings = qobject_cast<korv::SettingsGroup*>(group);
        if (!settings)
            return nullptr;
        return korv::SettingsFactory::get()->create(settings, parent);
    }
};

} // namespace

class SettingsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char* uri) override
    {
        qmlRegisterModule(uri, 1, 0);
        qmlRegisterType(QUrl(QStringLiteral("qrc:/settings/qml/view/settings-columnview.qml")), uri, 1, 0,
                        "SettingsColumnView");
        qmlRegisterType(QUrl(QStringLiteral("qrc:/settings/qml/SettingsPage.qml")), uri, 1, 0, "SettingsPage");
        qmlProtectModule(uri, 1);

        const QByteArray impl = QByteArray(uri) + ".impl";
        qmlRegisterModule(impl.constData(), 1, 0);
        qmlRegisterSingletonType<SettingsPages>(impl.constData(), 1, 0, "SettingsPages",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingsPages(); });
        qmlProtectModule(impl.constData(), 1);
    }
};

#include "SettingsPlugin.moc"
