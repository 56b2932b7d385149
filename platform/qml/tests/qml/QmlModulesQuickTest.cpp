// QML tests of our stand-ins for the outside QML modules: Effects, Color,
// Panel, Window and Settings.
#include <veldraquicktest/QuickTestSupport.h>

#include <colorsmodel/PalettesManager.h>
#include <settings/SettingsGroup.h>
#include <settingsview/SettingsFactory.h>
#include <settingsview/SettingsGroupModel.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>

namespace {

class GraphicsGroup : public korv::SettingsGroup
{
    Q_OBJECT

public:
    GraphicsGroup() : korv::SettingsGroup(QStringLiteral("graphics")) {}
};

class GraphicsModel : public korv::SettingsGroupModel
{
    Q_OBJECT
    Q_PROPERTY(QString pageName READ pageName CONSTANT)

public:
    GraphicsModel(korv::SettingsGroup* group, QObject* parent) : korv::SettingsGroupModel(group, parent) {}
    QString pageName() const { return QStringLiteral("graphics page"); }
    QString name() const override { return QStringLiteral("Graphics"); }
};

korv::SettingsGroupModel* makeGraphicsModel(korv::SettingsGroup* group, QObject* parent)
{
    return new GraphicsModel(group, parent);
}

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        korv::SettingsFactory::get()->registerSetting(korv::SettingsFactory::typeKey<GraphicsGroup>(),
                                                      QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR "/GraphicsPage.qml")).toString(),
                                                      &makeGraphicsModel);
        auto* group = new GraphicsGroup();
        group->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("graphicsGroup"), group);
        engine->rootContext()->setContextProperty(QStringLiteral("plainObject"), new QObject(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(qmlmodules_qml, Setup)

#include "QmlModulesQuickTest.moc"
