#pragma once

#include <analytics/AnalyticsApi.h>
#include <analytics/analytics_export.h>

#include <QPointer>
#include <QString>

class QNetworkAccessManager;

namespace korv {

class AnalyticsDatabase;

/// The application's analytics client. It records events in its database and
/// sends nothing: the service's two keys are kept for a sending client to
/// come and are never logged, written or shown.
///
/// - An event of an enabled client is stored in the database given by
///   `setDatabase` (not owned; without one the event goes nowhere) with the
///   values given plus "app_version" (the version given at construction)
///   and, once `setEmail` gave one, "distinct_id" (the user's e-mail).
/// - The network access manager is not used.
class ANALYTICS_EXPORT MixPanelApi : public AnalyticsApi
{
    Q_OBJECT

public:
    MixPanelApi(QNetworkAccessManager* network, const QString& token, const QString& secret, int apiVersion,
                const QString& applicationVersion, QObject* parent = nullptr);
    ~MixPanelApi() override;

    void setEmail(const QString& email);
    QString email() const;
    void setDatabase(AnalyticsDatabase* database);
    AnalyticsDatabase* database() const;
    int apiVersion() const;

public slots:
    void start() override;

protected:
    void record(const QString& event, const QJsonObject& values) override;

private:
    QNetworkAccessManager* m_network;
    const QString m_token;
    const QString m_secret;
    const int m_apiVersion;
    const QString m_applicationVersion;
    QString m_email;
    QPointer<AnalyticsDatabase> m_database;
};

} // namespace korv
