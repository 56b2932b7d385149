#pragma once

#include <analytics/analytics_export.h>

#include <tasks/Tasks.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class AnalyticsApi;

/// Reports the course of one task to an analytics client: when the task's
/// information finishes, the event named by the task's identifier is logged
/// with {"result": 1 success, 2 failure or 3 aborted, "duration": the
/// elapsed time in seconds, "metrics": the task's metrics}. Nothing is
/// logged when the client is gone by then. Made as a child of its task, it
/// goes with it.
class ANALYTICS_EXPORT TaskAnalytics : public QObject
{
    Q_OBJECT

public:
    TaskAnalytics(const QString& id, AnalyticsApi* api, const TaskInfoPtr& info, QObject* parent = nullptr);
    ~TaskAnalytics() override;

private:
    void onFinished(Tasks::Result result);

    const QString m_id;
    QPointer<AnalyticsApi> m_api;
    QWeakPointer<TaskInfo> m_info;
};

} // namespace korv
