/*
 * Passes events to a subclass's record only while enabled, and holds the process-wide client.
 */
#include <analytics/AnalyticsApi.h>

#include <QPointer>

namespace korv {

namespace {
QPointer<AnalyticsApi>& processClient()
{
    // QPointer becomes null when the client is destroyed, so get cannot return a dangling pointer.
    // It does not own the client.
    static QPointer<AnalyticsApi> client;
    return client;
}
} // namespace

AnalyticsApi::AnalyticsApi(QObject* parent) : QObject(parent) {}

AnalyticsApi::~AnalyticsApi() = default;

void AnalyticsApi::set(AnalyticsApi* api)
{
    processClient() = api;
}

AnalyticsApi* AnalyticsApi::get()
{
    return processClient();
}

bool AnalyticsApi::isEnabled() const
{
    return m_enabled;
}

void AnalyticsApi::log(const QString& event, const QJsonObject& values)
{
    if (m_enabled)
        record(event, values);
}

void AnalyticsApi::enable(bool enabled)
{
    m_enabled = enabled;
}

void AnalyticsApi::start() {}

} // namespace korv
