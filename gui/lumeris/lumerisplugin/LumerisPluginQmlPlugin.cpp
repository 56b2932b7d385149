/*
 * Makes the application's C++ classes and QML documents available to QML under one module address,
 * version 1.0. Registration comes first: documents are registered from a list, classes by hand,
 * each as a type QML may create, a type it may only refer to, or a singleton with a provider
 * function. Engine set-up follows for an engine that loads the module, and puts the core and
 * graphics settings pages into the shared settings registry. The view classes behind those pages
 * are registered as uncreatable, because their instances come from the create functions handed to
 * that registry.
 */
#include "LumerisPluginQmlPlugin.h"

#include <lumerisitems/CameraPitchDisplay.h>
#include <lumerisitems/CompassDisplay.h>
#include <lumerisitems/HtmlConverter.h>
#include <lumerisitems/HtmlConverterFactory.h>
#include <lumerisitems/ModuleDocuments.h>
#include <lumerisitems/NewsFeed.h>
#include <lumerisitems/RssContentParser.h>
#include <lumerisitems/StartupPopupModel.h>
#include <lumerisitems/TaskModel.h>
#include <lumerisitems/TaskSchedulerModel.h>
#include <lumerisitems/UserLoginModel.h>
#include <lumerisitems/VeldraModel.h>

#include <lumerismodel/AssociatedDataListModel.h>
#include <lumerismodel/AssociatedDataModel.h>
#include <lumerismodel/ConnectedRobotModel.h>
#include <lumerismodel/CoreSettingsView.h>
#include <lumerismodel/ExplorerLauncher.h>
#include <lumerismodel/FirmwareUpdaterModel.h>
#include <lumerismodel/FirmwareUpdaterModelFactory.h>
#include <lumerismodel/FlightDescriptorListModel.h>
#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/FlightImporterModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>
#include <lumerismodel/FlightOpenModel.h>
#include <lumerismodel/FrameExporterModel.h>
#include <lumerismodel/FrameExporterModelFactory.h>
#include <lumerismodel/GraphicsSettings.h>
#include <lumerismodel/GraphicsSettingsView.h>
#include <lumerismodel/MapModel.h>
#include <lumerismodel/MapObjectModel.h>
#include <lumerismodel/Object3dModel.h>
#include <lumerismodel/Objects3dTreeListModel.h>
#include <lumerismodel/RadiationUnitsView.h>
#include <lumerismodel/RobotListModel.h>
#include <lumerismodel/RobotModel.h>
#include <lumerismodel/StorageModel.h>
#include <lumerismodel/Tarvo2FlightImporterModel.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>

#include <core/CoreSettings.h>
#include <dronespec/DroneSpecType.h>
#include <mission/Criticality.h>
#include <mission/VisualParameters.h>
#include <settingsview/SettingsFactory.h>
#include <tasks/Tasks.h>
#include <units/MeasurementSystem.h>
#include <unitsview/MeasurementModelBase.h>
#include <unitsview/MeasurementSystemModel.h>
#include <viomapping/MappingTypes.h>

#include <QtQml>

// The kind of registration decides who makes the objects. A creatable type is built by QML through
// its default constructor, an uncreatable one is only named there, for instance as a property type
// or for its enum values, and a singleton is asked of its provider when an engine first uses it.
// The string given to each call is the name QML documents use, so changing one breaks the
// documents that mention it even though the C++ still compiles.
void LumerisPluginQmlPlugin::registerTypes(const char* uri)
{
    using namespace korv;
    // Shared reason argument for the uncreatable types that have no particular advice to give.
    const QString none;
    // Registers QML documents by address, so a new entry in the list needs no change here. The
    // buffer behind qPrintable lives until the end of the full expression, which covers the call
    // but no longer.
    for (const ModuleDocument& document : moduleDocuments())
        qmlRegisterType(document.url, uri, 1, 0, qPrintable(document.type));
    // Types written as elements in QML documents; each must keep a constructor callable without
    // arguments.
    qmlRegisterType<CameraPitchDisplay>(uri, 1, 0, "CameraPitchDisplay");
    qmlRegisterType<CompassDisplay>(uri, 1, 0, "CompassDisplay");
    qmlRegisterType<NewsFeed>(uri, 1, 0, "NewsFeed");
    qmlRegisterType<NewsPicture>(uri, 1, 0, "NewsPicture");
    qmlRegisterType<FlightDescriptorModel>(uri, 1, 0, "FlightDescriptorModel");
    // From here on most models are uncreatable: C++ code makes and hands out the instances, and
    // the registration lets QML know their type.
    qmlRegisterUncreatableType<FlightDescriptorListModel>(uri, 1, 0, "FlightDescriptorListModel", none);
    qmlRegisterUncreatableType<FlightImporterModel>(uri, 1, 0, "FlightImporterModel", none);
    qmlRegisterUncreatableType<Tarvo2FlightImporterModel>(uri, 1, 0, "Tarvo2FlightImporterModel", none);
    qmlRegisterUncreatableType<Tarvo3FlightImporterModel>(uri, 1, 0, "Tarvo3FlightImporterModel", none);
    qmlRegisterUncreatableType<FlightOpenModel>(uri, 1, 0, "FlightOpenModel", none);
    qmlRegisterUncreatableType<FlightListModel>(uri, 1, 0, "FlightListModel", none);
    qmlRegisterUncreatableType<TaskSchedulerModel>(uri, 1, 0, "TaskSchedulerModel", none);
    qmlRegisterUncreatableType<TaskModel>(uri, 1, 0, "TaskModel", none);
    qmlRegisterUncreatableType<MapModel>(uri, 1, 0, "MapModel", none);
    qmlRegisterUncreatableType<FrameExporterModel>(uri, 1, 0, "FrameExporterModel", none);
    // The provider runs once for each engine that uses the singleton. The engine takes ownership
    // of the object it returns unless the provider marks it as owned by C++.
    qmlRegisterSingletonType<FrameExporterModelFactory>(uri, 1, 0, "FrameExporterModelFactory",
                                                        &FrameExporterModelFactory::provider);
    qmlRegisterSingletonType<FlightModelFactory>(uri, 1, 0, "FlightModelFactory", &FlightModelFactory::provider);
    // The reason text is what QML reports when a document tries to create the type, so it names
    // the singleton to use instead.
    qmlRegisterUncreatableType<FlightModel>(uri, 1, 0, "FlightModel",
                                            QStringLiteral("Use FlightModelFactory to create this type"));
    qmlRegisterUncreatableType<RobotModel>(uri, 1, 0, "RobotModel", none);
    qmlRegisterUncreatableType<ConnectedRobotModel>(uri, 1, 0, "ConnectedRobotModel", none);
    qmlRegisterSingletonType<FirmwareUpdaterModelFactory>(uri, 1, 0, "FirmwareUpdaterModelFactory",
                                                          &FirmwareUpdaterModelFactory::provider);
    qmlRegisterUncreatableType<FirmwareUpdaterModel>(uri, 1, 0, "FirmwareUpdaterModel", none);
    qmlRegisterUncreatableType<StorageModel>(uri, 1, 0, "StorageModel", none);
    qmlRegisterUncreatableType<RobotListModel>(uri, 1, 0, "RobotListModel", none);
    // The QML name differs from the class name here: documents see the base class as
    // MeasurementModel.
    qmlRegisterUncreatableType<MeasurementModelBase>(uri, 1, 0, "MeasurementModel", none);
    qmlRegisterType<VeldraModel>(uri, 1, 0, "VeldraModel");
    qmlRegisterUncreatableType<UserLoginModel>(uri, 1, 0, "UserLoginModel", none);
    qmlRegisterUncreatableType<StartupPopupModel>(uri, 1, 0, "StartupPopupModel", none);
    qmlRegisterUncreatableType<CoreSettingsView>(uri, 1, 0, "CoreSettingsView", none);
    qmlRegisterUncreatableType<GraphicsSettingsView>(uri, 1, 0, "GraphicsSettingsView", none);
    qmlRegisterSingletonType<RssContentParser>(uri, 1, 0, "RssContentParser", &RssContentParser::provider);
    // The model class takes the plain name MeasurementSystem in QML, so the meta-object registered
    // next, which belongs to the C++ MeasurementSystem, needs the suffix Type to stay distinct.
    qmlRegisterUncreatableType<MeasurementSystemModel>(uri, 1, 0, "MeasurementSystem", none);
    // Registering a bare meta-object makes its enum values readable from QML as Name.Value without
    // any instance existing.
    qmlRegisterUncreatableMetaObject(MeasurementSystem::staticMetaObject, uri, 1, 0, "MeasurementSystemType", none);
    qmlRegisterUncreatableType<Objects3dTreeListModel>(uri, 1, 0, "Objects3dTreeListModel", none);
    qmlRegisterUncreatableType<Object3dModel>(uri, 1, 0, "Object3dModel", none);
    qmlRegisterUncreatableType<TrajectoryModel>(uri, 1, 0, "TrajectoryModel", none);
    qmlRegisterUncreatableType<AssociatedDataModel>(uri, 1, 0, "AssociatedDataModel", none);
    qmlRegisterUncreatableType<PointCloudModel>(uri, 1, 0, "PointCloudModel", none);
    qmlRegisterUncreatableType<MapObjectModel>(uri, 1, 0, "MapObjectModel", none);
    qmlRegisterType<AssociatedDataListModel>(uri, 1, 0, "AssociatedDataListModel");
    qmlRegisterType<RadiationUnitsView>(uri, 1, 0, "RadiationUnitsView");
    qmlRegisterType<ExplorerLauncher>(uri, 1, 0, "ExplorerLauncher");
    // More meta-objects registered for their enums; here the QML names equal the C++ ones.
    qmlRegisterUncreatableMetaObject(DroneSpecType::staticMetaObject, uri, 1, 0, "DroneSpecType", none);
    qmlRegisterUncreatableMetaObject(Criticality::staticMetaObject, uri, 1, 0, "Criticality", none);
    qmlRegisterUncreatableMetaObject(AssociatedData::staticMetaObject, uri, 1, 0, "AssociatedData", none);
    qmlRegisterUncreatableMetaObject(EnvForMapping::staticMetaObject, uri, 1, 0, "EnvForMapping", none);
    qmlRegisterUncreatableMetaObject(Tasks::staticMetaObject, uri, 1, 0, "Tasks", none);
    // A converter needs a source text at construction, which QML cannot pass to an element, so the
    // reason points to the create function of the factory registered below.
    qmlRegisterUncreatableType<HtmlConverter>(uri, 1, 0, "HtmlConverter",
                                              QStringLiteral("use HtmlConverter::create to create this type"));
    qmlRegisterSingletonType<HtmlConverterFactory>(uri, 1, 0, "HtmlConverterFactory", &HtmlConverterFactory::provider);
}

void LumerisPluginQmlPlugin::initializeEngine(QQmlEngine* engine, const char* uri)
{
    using namespace korv;
    // The screens read texts of the module's resources (the end-user
    // agreement, the what's-new list) with XMLHttpRequest, which Qt 6 allows
    // only when this variable is 1. Every document this engine runs is ours.
    if (!qEnvironmentVariableIsSet("QML_XHR_ALLOW_FILE_READ"))
        qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // The registry is fetched without reference to the engine, so each engine that loads the
    // module presents the same two keys to it again.
    SettingsFactory* pages = SettingsFactory::get();
    // Ties a settings type to the page that shows it and to the function that makes the view
    // object; the key must be derived from the settings class, not from the view class.
    pages->registerSetting(SettingsFactory::typeKey<CoreSettings>(), QStringLiteral("qrc:/qml/CoreSettings.qml"),
                           &CoreSettingsView::create);
    pages->registerSetting(SettingsFactory::typeKey<GraphicsSettings>(), QStringLiteral("qrc:/qml/GraphicsSettings.qml"),
                           &GraphicsSettingsView::create);
    // The engine and the address are only passed on to the base class; the registrations above use
    // neither.
    QQmlExtensionPlugin::initializeEngine(engine, uri);
}
