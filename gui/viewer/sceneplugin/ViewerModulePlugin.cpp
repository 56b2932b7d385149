/*
 * Makes the viewer's types known to QML under one module, version 1.0. Some come from C++ classes
 * and the rest from QML documents in the resources.
 */
#include "ViewerModulePlugin.h"

#include <viewer/FramebufferObjectItem.h>
#include <viewer/SelectionDataModel.h>
#include <viewer/Viewer3dModel.h>

#include <QDebug>
#include <QDir>
#include <QUrl>
#include <QtQml>

namespace {

// The name goes in without folder or suffix: "ToolBar" becomes qrc:/viewer/qml/ToolBar.qml.
QUrl document(const char* name)
{
    return QUrl(QStringLiteral("qrc:/viewer/qml/") + QLatin1String(name) + QStringLiteral(".qml"));
}

} // namespace

void ViewerModulePlugin::registerTypes(const char* uri)
{
    // QML can name these two models and use instances that C++ hands it, but cannot create one
    // itself.
    qmlRegisterUncreatableType<korv::Viewer3dModel>(uri, 1, 0, "Viewer3dModel", QString());
    qmlRegisterUncreatableType<korv::SelectionDataModel>(uri, 1, 0, "SelectionDataModel", QString());
    qmlRegisterType(document("SelectorMeasurementOverlay"), uri, 1, 0, "SelectorMeasurementOverlay");
    // QML must write this name with a capital B, which the C++ class name lacks.
    qmlRegisterType<korv::FramebufferObjectItem>(uri, 1, 0, "FrameBufferObjectItem");
    qmlRegisterType(document("MapInteractionsModel"), uri, 1, 0, "MapInteractionsModel");
    qmlRegisterType(document("RadInteractionsModel"), uri, 1, 0, "RadInteractionsModel");
    qmlRegisterType(document("InteractionsDescriptionPopup"), uri, 1, 0, "InteractionsDescriptionPopup");
    qmlRegisterType(document("ToolBar"), uri, 1, 0, "ToolBar");
}

void ViewerModulePlugin::initializeEngine(QQmlEngine* engine, const char* uri)
{
    Q_UNUSED(engine)
    Q_UNUSED(uri)
    qDebug() << "Resources under qrc:/" << QDir(QStringLiteral(":/")).entryList();
}
