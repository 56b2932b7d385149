// QML tests of our stand-ins for the outside QML modules: Effects, Color,
// Panel, Window and Settings.
#include <veldraquicktest/QuickTestSupport.h>

#include <colorsmodel/PalettesManager.h>
#include <settings/SettingsGroup.h>
#include <settings/SettingsRegister.h>
#include <settingsview/SettingsFactory.h>
#include <settingsview/SettingsGroupModel.h>

#include <QColor>
#include <QPalette>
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

// Adds pageName, which the base model does not declare here, so QML can tell from "graphics page"
// that it was given this subclass.
class GraphicsModel : public korv::SettingsGroupModel
{
    Q_OBJECT
    Q_PROPERTY(QString pageName READ pageName CONSTANT)

public:
    GraphicsModel(korv::SettingsGroup* group, QObject* parent) : korv::SettingsGroupModel(group, parent) {}
    QString pageName() const { return QStringLiteral("graphics page"); }
    QString name() const override { return QStringLiteral("Graphics"); }
};

// A free function because the factory is handed its address and calls it to build the model; the
// result belongs to the parent passed in.
korv::SettingsGroupModel* makeGraphicsModel(korv::SettingsGroup* group, QObject* parent)
{
    return new GraphicsModel(group, parent);
}

// Gets no entry in the settings factory below, unlike GraphicsGroup, so it stands for a group
// without a page or model of its own.
class PlainGroup : public korv::SettingsGroup
{
    Q_OBJECT

public:
    PlainGroup() : korv::SettingsGroup(QStringLiteral("plain")) {}
};

/// What the QML side asks of C++.
class ModulesTestHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void setDark(bool dark) { korv::PalettesManager::get()->setDark(dark); }

    /// A colour role ("window", "windowText") of the dark or light palette.
    Q_INVOKABLE QColor paletteColor(bool dark, const QString& role) const
    {
        // Picked by the argument alone, so both palettes can be read whatever setDark last chose.
        const QPalette palette = dark ? korv::PalettesManager::dark() : korv::PalettesManager::light();
        // Every role other than "window" gives the text colour, so a misspelt role such as "windw"
        // returns WindowText rather than failing.
        return palette.color(QPalette::Active, role == QLatin1String("window") ? QPalette::Window : QPalette::WindowText);
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    // Qt Quick Test finds this slot by its name and signature, so renaming it would leave the
    // context properties below unset.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        korv::SettingsFactory::get()->registerSetting(korv::SettingsFactory::typeKey<GraphicsGroup>(),
                                                      QUrl::fromLocalFile(QStringLiteral(QUICK_TEST_SOURCE_DIR "/GraphicsPage.qml")).toString(),
                                                      &makeGraphicsModel);
        auto* group = new GraphicsGroup();
        // The constructor takes no parent and a context property does not take ownership, so this
        // ties the group's lifetime to the engine.
        group->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("graphicsGroup"), group);
        auto* plain = new PlainGroup();
        plain->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("plainGroup"), plain);
        // What the page host shows when it is given no groups: the register's.
        korv::SettingsRegister::get()->registerSetting(plain);
        korv::SettingsRegister::get()->registerSetting(group);
        // A bare QObject that is no settings group, for trying QML code with an object of the
        // wrong type.
        engine->rootContext()->setContextProperty(QStringLiteral("plainObject"), new QObject(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("helper"), new ModulesTestHelper(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(qmlmodules_qml, Setup)

#include "QmlModulesQuickTest.moc"
