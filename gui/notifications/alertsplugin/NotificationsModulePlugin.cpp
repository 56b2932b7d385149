/*
 * Registers the QML types of a module under the URI that the engine hands over: QML files found by
 * name in the resources, and the C++ models. Qt calls registerTypes before initializeEngine; the
 * second adds the colour types under the same URI with ".impl" appended, once per process. Each of
 * the two protects its module as its last step.
 */
#include "NotificationsModulePlugin.h"

#include <notifymodel/NotificationActionListModel.h>
#include <notifymodel/NotificationActionModel.h>
#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>
#include <notifymodel/NotificationModel.h>

#include <QUrl>
#include <QtQml>

namespace {

// The name is the file's base name: "Notification" gives
// "qrc:/notifications/qml/Notification.qml".
QUrl document(const char* name)
{
    return QUrl(QStringLiteral("qrc:/notifications/qml/") + QLatin1String(name) + QStringLiteral(".qml"));
}

} // namespace

void NotificationsModulePlugin::registerTypes(const char* uri)
{
    qmlRegisterModule(uri, 1, 0);
    for (const char* name : {"Notification", "NotificationHistory", "NotificationBase", "NotificationList"})
        qmlRegisterType(document(name), uri, 1, 0, name);
    qmlRegisterSingletonType(document("NotificationPalettes"), uri, 1, 0, "NotificationPalettes");
    qmlRegisterType(document("NotificationColor"), uri, 1, 0, "NotificationColor");
    // The models are built in C++ over a notification, an action or a centre, so QML may name
    // these types but not create them.
    qmlRegisterUncreatableType<korv::NotificationActionListModel>(uri, 1, 0, "NotificationActionListModel", QString());
    qmlRegisterUncreatableType<korv::NotificationHistoryModel>(uri, 1, 0, "NotificationHistoryModel", QString());
    qmlRegisterUncreatableType<korv::NotificationListModel>(uri, 1, 0, "NotificationListModel", QString());
    qmlRegisterUncreatableType<korv::NotificationActionModel>(uri, 1, 0, "NotificationActionModel", QString());
    qmlRegisterUncreatableType<korv::NotificationModel>(uri, 1, 0, "NotificationModel", QString());
    // Must stay last: once protected, this major version of the module takes no further
    // registrations.
    qmlProtectModule(uri, 1);
}

void NotificationsModulePlugin::initializeEngine(QQmlEngine* engine, const char* uri)
{
    Q_UNUSED(engine)
    const QByteArray impl = QByteArray(uri) + ".impl";
    // A second engine in the same process finds the private module declared
    // and protected already.
    static bool declared = false;
    if (declared)
        return;
    declared = true;
    qmlRegisterModule(impl.constData(), 1, 0);
    qmlRegisterType(document("NotificationColors"), impl.constData(), 1, 0, "NotificationColors");
    qmlRegisterType(document("NotificationPalette"), impl.constData(), 1, 0, "NotificationPalette");
    qmlProtectModule(impl.constData(), 1);
}
