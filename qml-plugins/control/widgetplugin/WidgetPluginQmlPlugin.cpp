/*
 * Fills a QML module with its types when the engine loads the plug-in and calls registerTypes()
 * with the URI being imported. One list of names drives the registration of the QML documents:
 * each name gives both the type name and the resource path. The native C++ types follow under the
 * same URI and version 1.0, some creatable, two as singletons and one usable only by reference.
 */
#include "WidgetPluginQmlPlugin.h"

#include <controlitems/Camembert.h>
#include <controlitems/Clipboard.h>
#include <controlitems/GenericProxyModel.h>
#include <controlitems/HelpBackground.h>
#include <controlitems/ImageGrabberModel.h>
#include <controlitems/PathsModel.h>

#include <control/EventsManager.h>

#include <QUrl>
#include <QtQml>

// Each entry must match the base name of a .qml resource exactly, case included, and start with a
// capital, as QML type names do. A document that is not listed gets no type from registerTypes().
// The order has no effect on registration.
QStringList WidgetPluginQmlPlugin::documents()
{
    // Some names, such as Text and ListView, also exist in Qt Quick; a QML file that imports both
    // modules can tell them apart with an import qualifier.
    return {
        QStringLiteral("BrowseButton"),      QStringLiteral("BrowseFileButton"),   QStringLiteral("BusyIndicator"),
        QStringLiteral("BusyOverlay"),       QStringLiteral("Button"),             QStringLiteral("CancelableButton"),
        QStringLiteral("CheckBox"),          QStringLiteral("ClipboardButton"),    QStringLiteral("CollapsableToolBar"),
        QStringLiteral("ColorBox"),          QStringLiteral("ColorizedIcon"),      QStringLiteral("ComboBox"),
        QStringLiteral("ConfirmationPopup"), QStringLiteral("ContextItem"),        QStringLiteral("ContextMenu"),
        QStringLiteral("DragNDrop"),         QStringLiteral("DropArea"),           QStringLiteral("EditableNumber"),
        QStringLiteral("EditableText"),      QStringLiteral("FileDialog"),         QStringLiteral("FlickableTextArea"),
        QStringLiteral("FolderDialog"),      QStringLiteral("Frost"),              QStringLiteral("FrostedPart"),
        QStringLiteral("GridView"),
        QStringLiteral("HelpButton"),
        QStringLiteral("HorizontalTabButton"), QStringLiteral("IconLabel"),        QStringLiteral("IconNotification"),
        QStringLiteral("ImageGrabber"),      QStringLiteral("ListView"),           QStringLiteral("Menu"),
        QStringLiteral("MultipleClickButton"), QStringLiteral("NavigationBar"),    QStringLiteral("NavigationButton"),
        QStringLiteral("NavigationRail"),    QStringLiteral("NumericSetter"),      QStringLiteral("OverlayedButton"),
        QStringLiteral("OverlayedMenu"),     QStringLiteral("ProgressBar"),        QStringLiteral("RangeSlider"),
        QStringLiteral("SafeButton"),        QStringLiteral("ScrollBar"),          QStringLiteral("ScrollView"),
        QStringLiteral("SearchBox"),         QStringLiteral("Segment"),            QStringLiteral("Segments"),
        QStringLiteral("Separator"),         QStringLiteral("Slider"),             QStringLiteral("SpinBox"),
        QStringLiteral("Splitter"),          QStringLiteral("Switch"),             QStringLiteral("TabBar"),
        QStringLiteral("TabButton"),         QStringLiteral("Text"),               QStringLiteral("TextArea"),
        QStringLiteral("TextEdit"),          QStringLiteral("TextField"),          QStringLiteral("ToolBar"),
        QStringLiteral("ToolButton"),        QStringLiteral("ToolTip"),            QStringLiteral("ValidationButton"),
        QStringLiteral("VerticalSeparator"),
    };
}

void WidgetPluginQmlPlugin::registerTypes(const char* uri)
{
    for (const QString& name : documents()) {
        // Holds the bytes that constData() points to, so it has to live until the registration
        // call returns.
        const QByteArray type = name.toUtf8();
        // "BusyOverlay" becomes BusyOverlay 1.0, backed by qrc:/control/qml/BusyOverlay.qml.
        // Registering does not load the document, so a wrong name shows up only when QML uses the
        // type.
        qmlRegisterType(QUrl(QStringLiteral("qrc:/control/qml/") + name + QStringLiteral(".qml")), uri, 1, 0,
                        type.constData());
    }
    // The native names must stay distinct from those in documents(), as both share one URI and
    // version.
    qmlRegisterType<korv::Camembert>(uri, 1, 0, "Camembert");
    qmlRegisterType<korv::PathsModel>(uri, 1, 0, "PathsModel");
    qmlRegisterType<korv::ImageGrabberModel>(uri, 1, 0, "ImageGrabberModel");
    qmlRegisterType<korv::HelpBackground>(uri, 1, 0, "HelpBackground");
    qmlRegisterType<korv::Clipboard>(uri, 1, 0, "Clipboard");
    // The engine runs the callback when QML first needs the singleton, not during registration.
    qmlRegisterSingletonType<korv::EventsManager>(uri, 1, 0, "EventsManager",
                             [](QQmlEngine* engine, QJSEngine* scriptEngine) -> QObject* {
                                 return korv::EventsManager::provider(engine, scriptEngine);
                             });
    qmlRegisterSingletonType<korv::GenericProxyModelFactory>(
        uri, 1, 0, "GenericProxyModelFactory", [](QQmlEngine* engine, QJSEngine* scriptEngine) -> QObject* {
            return korv::GenericProxyModelFactory::provider(engine, scriptEngine);
        });
    // QML can name this type, for instance for a property, but creating one there fails with this
    // message; instances are meant to come from the factory singleton above.
    qmlRegisterUncreatableType<korv::GenericProxyModel>(uri, 1, 0, "GenericProxyModel",
                                                        QStringLiteral("Use korv::GenericProxyModelFactory to create this type"));
}
