/*
 * Makes the point-of-interest types available to QML under version 1.0 of the given URI, and gives
 * the engine the image providers their pictures are loaded through. Type registration comes first
 * and holds for the whole process, while the providers are added separately to each engine that
 * imports the module.
 */
#include "PoiModulePlugin.h"

#include <poiviewmodel/AnnotationItem.h>
#include <poiviewmodel/AnnotationModel.h>
#include <poiviewmodel/AnnotationsModel.h>
#include <poiviewmodel/CriticalityListModel.h>
#include <poiviewmodel/PictureFileProvider.h>
#include <poiviewmodel/PictureModel.h>
#include <poiviewmodel/PointOfInterestListModel.h>
#include <poiviewmodel/PointOfInterestModel.h>
#include <poiviewmodel/SnapshotImageProvider.h>
#include <poiviewmodel/SnapshotListModel.h>
#include <poiviewmodel/SnapshotModel.h>

#include <mission/Criticality.h>

#include <QUrl>
#include <QtQml>

void PoiModulePlugin::registerTypes(const char* uri)
{
    // Declares the module version itself, so importing 1.0 doesn't depend on any single type being
    // registered.
    qmlRegisterModule(uri, 1, 0);
    for (const char* name : {"AnnotationEditor", "AnnotationEditorPopup", "AnnotationsEditor", "Handle", "Annotation",
                             "LineAnnotation", "SnapshotEditor", "PoiEditor", "PointAnnotation", "PictureEditor",
                             "PictureTile", "PictureZoomPanArea", "Tag", "TagCreator", "TagList",
                             "PointOfInterestPanel"}) {
        // The type name doubles as the file name: "Tag" loads qrc:/poi/qml/Tag.qml. A new
        // component needs an entry in the list and a resource with exactly that spelling.
        const QUrl url(QStringLiteral("qrc:/poi/qml/") + QLatin1String(name) + QStringLiteral(".qml"));
        qmlRegisterType(url, uri, 1, 0, name);
    }
    qmlRegisterType<korv::LineAnnotationItem>(uri, 1, 0, "LineAnnotationItem");
    qmlRegisterType<korv::PointAnnotationItem>(uri, 1, 0, "PointAnnotationItem");
    // Uncreatable types can be named in QML, for instance to reach their enums, but not
    // instantiated there; their objects have to come from C++.
    qmlRegisterUncreatableType<korv::SnapshotListModel>(uri, 1, 0, "SnapshotListModel", QString());
    // Registered from its meta-object alone, which exposes enums without needing a creatable
    // QObject type.
    qmlRegisterUncreatableMetaObject(korv::ColorMap::staticMetaObject, uri, 1, 0, "ColorMap", QString());
    qmlRegisterUncreatableType<korv::SnapshotModel>(uri, 1, 0, "SnapshotModel", QString());
    qmlRegisterUncreatableType<korv::PointOfInterestModel>(uri, 1, 0, "PointOfInterestModel", QString());
    qmlRegisterUncreatableType<korv::PointOfInterestListModel>(uri, 1, 0, "PointOfInterestListModel", QString());
    qmlRegisterUncreatableType<korv::PictureModel>(uri, 1, 0, "PictureModel", QString());
    qmlRegisterUncreatableType<korv::LineAnnotationModel>(uri, 1, 0, "LineAnnotationModel", QString());
    qmlRegisterUncreatableType<korv::PointAnnotationModel>(uri, 1, 0, "PointAnnotationModel", QString());
    qmlRegisterUncreatableType<korv::AnnotationModel>(uri, 1, 0, "AnnotationModel", QString());
    qmlRegisterUncreatableType<korv::AnnotationsModel>(uri, 1, 0, "AnnotationsModel", QString());
    qmlRegisterType<korv::CriticalityListModel>(uri, 1, 0, "CriticalityListModel");
    // The engine calls the provider function when QML first uses the singleton, not during
    // registration.
    qmlRegisterSingletonType<korv::PictureFiles>(uri, 1, 0, "PictureFiles", &korv::PictureFiles::provider);
}

void PoiModulePlugin::initializeEngine(QQmlEngine* engine, const char* uri)
{
    Q_UNUSED(uri)
    // The engine takes the providers over.
    engine->addImageProvider(QStringLiteral("snapshot"), new korv::SnapshotImageProvider);
    engine->addImageProvider(QStringLiteral("picturefile"), new korv::PictureFileProvider);
}
