#pragma once

#include <analytics/analytics_export.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

namespace korv {

/// A usage-analytics client: named events with a JSON object of values.
///
/// - `log` records an event while the client is enabled (the default) and
///   drops it while it is disabled (`enable(false)`, the user's choice).
/// - `set` makes a client the process-wide one (`get`; null clears it; a
///   client that is deleted stops being it).
/// - `start` begins a session; what it does is the implementation's.
class ANALYTICS_EXPORT AnalyticsApi : public QObject
{
    Q_OBJECT

public:
    explicit AnalyticsApi(QObject* parent = nullptr);
    ~AnalyticsApi() override;

    static void set(AnalyticsApi* api);
    static AnalyticsApi* get();

    bool isEnabled() const;

public slots:
    void log(const QString& event, const QJsonObject& values);
    void enable(bool enabled);
    virtual void start();

protected:
    /// Records an event of an enabled client.
    virtual void record(const QString& event, const QJsonObject& values) = 0;

private:
    bool m_enabled = true;
};

} // namespace korv
