/*
 * Logs an event with result, duration and metrics when a task finishes.
 */
#include <analytics/TaskAnalytics.h>

#include <analytics/AnalyticsApi.h>

#include <tasks/TaskInfo.h>

#include <QJsonObject>

namespace korv {

TaskAnalytics::TaskAnalytics(const QString& id, AnalyticsApi* api, const TaskInfoPtr& info, QObject* parent)
    : QObject(parent), m_id(id), m_api(api), m_info(info)
{
    if (info) {
        // Using this as context ends the connection when the reporter is destroyed.
        connect(info.data(), &TaskInfo::finished, this,
                [this](quint64, Tasks::Result result, const QString&) { onFinished(result); });
    }
}

TaskAnalytics::~TaskAnalytics() = default;

void TaskAnalytics::onFinished(Tasks::Result result)
{
    // The weak reference does not keep the task information alive. Metrics are read here, so edits
    // made after construction are included.
    const TaskInfoPtr info = m_info.toStrongRef();
    if (!m_api || !info)
        return;
    m_api->log(m_id, {{QStringLiteral("result"), int(result)},
                      {QStringLiteral("duration"), info->elapsedTime()},
                      {QStringLiteral("metrics"), QJsonObject::fromVariantMap(info->metrics())}});
}

} // namespace korv
