// The `Lumeris` module loaded by QML engines from bin/plugins: its creatable
// types, the refusal texts of the uncreatable ones, the enumerations and the
// two process-wide singletons.

#include <lumerisitems/ModuleDocuments.h>

#include <core/CoreSettings.h>
#include <lumerismodel/CoreSettingsView.h>
#include <lumerismodel/GraphicsSettings.h>
#include <lumerismodel/GraphicsSettingsView.h>
#include <settingsview/SettingsFactory.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture of static helpers only. A test makes its own engine, creates objects from QML text in it
// and reads the results back through QObject properties, so the checks see what QML code would
// see.
class LumerisModuleTest : public ::testing::Test
{
protected:
    static std::unique_ptr<QQmlEngine> engine()
    {
        auto made = std::make_unique<QQmlEngine>();
        // Without this path the engine would not find the module that create() imports; the
        // directory is fixed at build time by the macro.
        made->addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
        return made;
    }

    /// Creates the object of a QML text importing the module; null with the
    /// errors in `errors`.
    static QObject* create(QQmlEngine& engine, const QByteArray& body, QString* errors = nullptr)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Lumeris 1.0\n" + body, QUrl());
        QObject* object = component.create();
        // Passing `errors` tells that a refusal may be expected: the text is handed over and a
        // null object is not counted as a failure. Without it a null object fails the test, but
        // the function still returns, so callers check the pointer before using it.
        if (errors)
            *errors = component.errorString();
        else
            EXPECT_NE(object, nullptr) << component.errorString().toStdString();
        // The object has no parent and outlives the local component; the caller takes it over,
        // mostly in a unique_ptr.
        return object;
    }
};

TEST_F(LumerisModuleTest, MakesTheInstruments)
{
    // Declared before the root object, so the engine is destroyed after it.
    auto qml = engine();
    std::unique_ptr<QObject> root(create(*qml, "Item {\n"
                                               "  property var pitch: CameraPitchDisplay { pitchDeg: -15; color: 'red' }\n"
                                               "  property var compass: CompassDisplay { headingDeg: 270; valid: false }\n"
                                               "}\n"));
    ASSERT_TRUE(root);
    // The instruments are held in var properties, so they come back as QObject pointers and are
    // read by property name, without their C++ classes.
    auto* pitch = root->property("pitch").value<QObject*>();
    auto* compass = root->property("compass").value<QObject*>();
    ASSERT_TRUE(pitch && compass);
    EXPECT_EQ(pitch->property("pitchDeg").toDouble(), -15);
    EXPECT_EQ(pitch->property("color").value<QColor>(), QColor(Qt::red));
    // The text sets no width, so 80 is the instrument's own default.
    EXPECT_EQ(pitch->property("width").toDouble(), 80);
    EXPECT_EQ(compass->property("headingDeg").toDouble(), 270);
    EXPECT_FALSE(compass->property("valid").toBool());
}

TEST_F(LumerisModuleTest, RefusesToMakeTheModels)
{
    auto qml = engine();
    for (const char* type :
         {"TaskSchedulerModel", "TaskModel", "UserLoginModel", "StartupPopupModel", "FlightDescriptorListModel",
          "FlightImporterModel", "Tarvo2FlightImporterModel", "Tarvo3FlightImporterModel", "FlightOpenModel",
          "FlightListModel", "MapModel", "FrameExporterModel", "RobotModel", "ConnectedRobotModel",
          "FirmwareUpdaterModel", "StorageModel", "RobotListModel", "MeasurementModel", "CoreSettingsView",
          "GraphicsSettingsView", "MeasurementSystem", "Objects3dTreeListModel", "Object3dModel",
          "AssociatedDataModel", "MapObjectModel"}) {
        // A fresh string for each type, so that the text of one refusal cannot satisfy the check
        // of the next.
        QString errors;
        EXPECT_EQ(create(*qml, QByteArray(type) + " {}\n", &errors), nullptr) << type;
        // The text matters as much as the null: a type that is not registered at all would give
        // null too, but with another message.
        EXPECT_TRUE(errors.contains(QStringLiteral("not creatable"))) << errors.toStdString();
    }
    QString errors;
    EXPECT_EQ(create(*qml, "FlightModel {}\n", &errors), nullptr);
    // These two types name the way to get an instance in their refusal, so their exact wording is
    // checked.
    EXPECT_TRUE(errors.contains(QStringLiteral("Use FlightModelFactory to create this type"))) << errors.toStdString();
    EXPECT_EQ(create(*qml, "HtmlConverter {}\n", &errors), nullptr);
    EXPECT_TRUE(errors.contains(QStringLiteral("use HtmlConverter::create to create this type"))) << errors.toStdString();
}

// The root model made by QML without a published central object is inert;
// the enumeration holders are read by name.
TEST_F(LumerisModuleTest, MakesAnInertRootModel)
{
    // The list of flights exists even without a central object, while tasks and the notification
    // model are null and the numbers are 0. QML code bound to the root model has to cope with
    // exactly these values.
    auto qml = engine();
    std::unique_ptr<QObject> root(
        create(*qml, "Item {\n"
                     "  VeldraModel { id: veldramodel }\n"
                     "  property var flights: veldramodel.flights\n"
                     "  property var tasks: veldramodel.tasks\n"
                     "  property int robots: veldramodel.robotsCount\n"
                     "  property int env: veldramodel.mappingEnvSate\n"
                     "  property var notify: veldramodel.createNotifyModel(this)\n"
                     "  property var enums: [EnvForMapping.RebootRequired, Tasks.Success, DroneSpecType.Unknown]\n"
                     "  property var descriptor: FlightDescriptorModel {}\n"
                     "  property var associated: AssociatedDataListModel {}\n"
                     "}\n"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->property("flights").value<QObject*>());
    // The cast gives null both for a null object and for a value that is no object, so either
    // passes here.
    EXPECT_FALSE(root->property("tasks").value<QObject*>());
    EXPECT_EQ(root->property("robots").toInt(), 0);
    EXPECT_EQ(root->property("env").toInt(), 0);
    EXPECT_FALSE(root->property("notify").value<QObject*>());
    // Pins the numbers behind the names, in the order of the QML list: RebootRequired is 2,
    // Success is 1 and Unknown is 0.
    EXPECT_EQ(root->property("enums").toList(), QVariantList({2, 1, 0}));
    EXPECT_TRUE(root->property("descriptor").value<QObject*>());
    EXPECT_TRUE(root->property("associated").value<QObject*>());
}

// Every registered screen component is found in the module's resources and
// compiles against the modules it imports.
TEST_F(LumerisModuleTest, EveryRegisteredDocumentResolves)
{
    auto qml = engine();
    // The object itself is of no interest; creating it makes the engine process the import and
    // load the module, which has to happen before its documents are looked up.
    std::unique_ptr<QObject> loaded(create(*qml, "QtObject {}\n"));
    ASSERT_TRUE(loaded);
    QSet<QString> types;
    for (const korv::ModuleDocument& document : korv::moduleDocuments()) {
        // Each type name may be registered once only; a second document under the same name is
        // reported here.
        EXPECT_FALSE(types.contains(document.type)) << document.type.toStdString();
        types.insert(document.type);
        // QFile wants the resource form of the address: for qrc:/qml/CoreSettings.qml, path()
        // gives /qml/CoreSettings.qml, and the colon in front makes it :/qml/CoreSettings.qml.
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + document.url.path())) << document.url.toString().toStdString();
        QQmlComponent component(qml.get(), document.url);
        // The document is compiled but no object is made from it, so a type that needs context
        // from its surroundings can still pass.
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    }
}

// The module carries the pictures of the core's notification actions, which
// the notification models find as "qrc:/icons/<identifier>.png".
TEST_F(LumerisModuleTest, CarriesThePicturesOfTheNotificationActions)
{
    auto qml = engine();
    std::unique_ptr<QObject> loaded(create(*qml, "QtObject {}\n"));
    ASSERT_TRUE(loaded);
    for (const char* identifier : {"relocate", "trash", "open-flight", "open-export"}) {
        const QString path = QStringLiteral(":/icons/%1.png").arg(QLatin1String(identifier));
        // A null image means that the file is absent or cannot be decoded, so this asks for more
        // than existence. For "trash" the path is :/icons/trash.png.
        EXPECT_FALSE(QImage(path).isNull()) << qPrintable(path);
    }
}

// An engine that loads the module registers the two settings pages, found
// again from the real settings groups.
TEST_F(LumerisModuleTest, RegistersTheSettingsPagesOfTheRealGroups)
{
    auto qml = engine();
    std::unique_ptr<QObject> loaded(create(*qml, "QtObject {}\n"));
    ASSERT_TRUE(loaded);
    // Real settings objects are needed because the factory's key is derived from an object, not
    // from a written name.
    korv::CoreSettings core(QStringLiteral("/imports"));
    korv::GraphicsSettings graphics;
    // The factory is reached through a static getter, so the pages that the module registered
    // while loading are visible here.
    korv::SettingsFactory* pages = korv::SettingsFactory::get();
    EXPECT_EQ(pages->getSetting(korv::SettingsFactory::typeKey(&core)), QStringLiteral("qrc:/qml/CoreSettings.qml"));
    EXPECT_EQ(pages->getSetting(korv::SettingsFactory::typeKey(&graphics)),
              QStringLiteral("qrc:/qml/GraphicsSettings.qml"));
    // Declared after the settings and therefore destroyed before them, along with the views it is
    // given as owner of.
    QObject owner;
    // The cast yields null for any other class, so this checks which view the factory makes and
    // not just that it makes one.
    EXPECT_TRUE(qobject_cast<korv::CoreSettingsView*>(pages->create(&core, &owner)));
    EXPECT_TRUE(qobject_cast<korv::GraphicsSettingsView*>(pages->create(&graphics, &owner)));
    for (const char* page : {":/qml/CoreSettings.qml", ":/qml/GraphicsSettings.qml"}) {
        // The list holds paths starting with a colon, so putting "qrc" in front gives the full
        // address, such as qrc:/qml/CoreSettings.qml.
        QQmlComponent component(qml.get(), QUrl(QStringLiteral("qrc") + QLatin1String(page)));
        EXPECT_TRUE(component.isReady()) << page << component.errorString().toStdString();
    }
}

TEST_F(LumerisModuleTest, ReadsTheLoginStates)
{
    auto qml = engine();
    std::unique_ptr<QObject> root(create(*qml, "QtObject {\n"
                                               "  property var states: [UserLoginModel.Unknown, UserLoginModel.LoggedIn,\n"
                                               "                        UserLoginModel.LoggingIn, UserLoginModel.NotLogged]\n"
                                               "}\n"));
    ASSERT_TRUE(root);
    // UserLoginModel cannot be created from QML, yet its states can be read through the type name.
    // Their numbers are fixed here as 0 to 3 in the order listed.
    EXPECT_EQ(root->property("states").toList(), QVariantList({0, 1, 2, 3}));
}

TEST_F(LumerisModuleTest, TheSingletonsOutliveEveryEngine)
{
    // The same text runs in both engines, so the objects it yields can be compared directly.
    const QByteArray body = "QtObject {\n"
                            "  property var parser: RssContentParser\n"
                            "  property string title: RssContentParser.title('<img src=\"a.png\" alt=\"Tarvo\">')\n"
                            "  property var factory: HtmlConverterFactory\n"
                            "  property var converter: HtmlConverterFactory.create(':/missing.html', this)\n"
                            "}\n";
    auto first = engine();
    auto root = std::unique_ptr<QObject>(create(*first, body));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("title").toString(), QStringLiteral("Tarvo"));
    // A QPointer turns null when its object is destroyed, which lets the checks below ask whether
    // an object is still alive.
    QPointer<QObject> parser = root->property("parser").value<QObject*>();
    QPointer<QObject> factory = root->property("factory").value<QObject*>();
    QPointer<QObject> converter = root->property("converter").value<QObject*>();
    ASSERT_TRUE(parser && factory && converter);
    // The text passes `this` to create(), so the converter belongs to the root object, unlike the
    // two singletons.
    EXPECT_EQ(converter->parent(), root.get());
    EXPECT_TRUE(converter->property("url").toString().endsWith(QStringLiteral("/output.xml")));

    root.reset();
    // The converter went with its parent.
    EXPECT_FALSE(converter);
    first.reset();
    // The engine is gone by now; had it owned the singletons, it would have deleted them and these
    // pointers would be null.
    ASSERT_TRUE(parser);
    ASSERT_TRUE(factory);

    auto second = engine();
    root.reset(create(*second, body));
    ASSERT_TRUE(root);
    // The second engine must hand out the very same objects, not equal new ones.
    EXPECT_EQ(root->property("parser").value<QObject*>(), parser.data());
    EXPECT_EQ(root->property("factory").value<QObject*>(), factory.data());
}

} // namespace
