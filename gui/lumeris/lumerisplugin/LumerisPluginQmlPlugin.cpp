#include "LumerisPluginQmlPlugin.h"

#include <lumerisitems/CameraPitchDisplay.h>
#include <lumerisitems/CompassDisplay.h>
#include <lumerisitems/HtmlConverter.h>
#include <lumerisitems/HtmlConverterFactory.h>
#include <lumerisitems/RssContentParser.h>
#include <lumerisitems/StartupPopupModel.h>
#include <lumerisitems/TaskModel.h>
#include <lumerisitems/TaskSchedulerModel.h>
#include <lumerisitems/UserLoginModel.h>

#include <QtQml>

void LumerisPluginQmlPlugin::registerTypes(const char* uri)
{
    qmlRegisterType<korv::CameraPitchDisplay>(uri, 1, 0, "CameraPitchDisplay");
    qmlRegisterType<korv::CompassDisplay>(uri, 1, 0, "CompassDisplay");
    qmlRegisterUncreatableType<korv::TaskSchedulerModel>(uri, 1, 0, "TaskSchedulerModel", QString());
    qmlRegisterUncreatableType<korv::TaskModel>(uri, 1, 0, "TaskModel", QString());
    qmlRegisterUncreatableType<korv::UserLoginModel>(uri, 1, 0, "UserLoginModel", QString());
    qmlRegisterUncreatableType<korv::StartupPopupModel>(uri, 1, 0, "StartupPopupModel", QString());
    qmlRegisterSingletonType<korv::RssContentParser>(uri, 1, 0, "RssContentParser", &korv::RssContentParser::provider);
    qmlRegisterUncreatableType<korv::HtmlConverter>(uri, 1, 0, "HtmlConverter",
                                                    QStringLiteral("use HtmlConverter::create to create this type"));
    qmlRegisterSingletonType<korv::HtmlConverterFactory>(uri, 1, 0, "HtmlConverterFactory",
                                                         &korv::HtmlConverterFactory::provider);
}
