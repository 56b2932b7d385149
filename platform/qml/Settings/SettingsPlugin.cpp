// The `Settings` QML module: the page host "qrc:/settings/qml/view/
// settings-columnview.qml" (registered as `SettingsColumnView`) and the
// singleton `SettingsPages`, which finds the page registered for a settings
// group through SettingsFactory by the group's run-time type name and makes
// the model that page binds to.
#include <settingsview/SettingsFactory.h>
#include <settingsview/SettingsGroupModel.h>

#include <settings/SettingsGroup.h>

#include <QQmlExtensionPlugin>
#include <QtQml>

namespace {

class SettingsPages : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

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
        qmlRegisterSingletonType<SettingsPages>(uri, 1, 0, "SettingsPages",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingsPages(); });
        qmlRegisterType(QUrl(QStringLiteral("qrc:/settings/qml/view/settings-columnview.qml")), uri, 1, 0,
                        "SettingsColumnView");
    }
};

#include "SettingsPlugin.moc"
