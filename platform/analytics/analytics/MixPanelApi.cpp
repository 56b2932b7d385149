/*
 * Turns logged events into rows of a local AnalyticsDatabase. The base class's log checks the
 * enabled flag and calls record, which adds the common properties and the current UTC time. Events
 * logged before setDatabase are dropped, not queued.
 */
#include <analytics/MixPanelApi.h>

#include <analytics/AnalyticsDatabase.h>

#include "analytics/AnalyticsLogging_p.h"

#include <QDateTime>

namespace korv {

MixPanelApi::MixPanelApi(QNetworkAccessManager* network, const QString& token, const QString& secret,
                         int apiVersion, const QString& applicationVersion, QObject* parent)
    : AnalyticsApi(parent),
      m_network(network),
      m_token(token),
      m_secret(secret),
      m_apiVersion(apiVersion),
      m_applicationVersion(applicationVersion)
{
}

MixPanelApi::~MixPanelApi() = default;

void MixPanelApi::setEmail(const QString& email)
{
    m_email = email;
}

QString MixPanelApi::email() const
{
    return m_email;
}

void MixPanelApi::setDatabase(AnalyticsDatabase* database)
{
    // The QPointer becomes null if the database is destroyed first, and record then skips storing.
    m_database = database;
}

AnalyticsDatabase* MixPanelApi::database() const
{
    return m_database;
}

int MixPanelApi::apiVersion() const
{
    return m_apiVersion;
}

void MixPanelApi::start()
{
    qCInfo(lcAnalytics) << "Analytics started: events are recorded locally, nothing is sent";
}

void MixPanelApi::record(const QString& event, const QJsonObject& values)
{
    qCDebug(lcAnalytics) << "Analytics event:" << event;
    if (!m_database)
        return;
    QJsonObject properties = values;
    // insert replaces an existing key, so a caller's own "app_version" is overwritten; its
    // "distinct_id" is replaced only when an e-mail is set.
    properties.insert(QStringLiteral("app_version"), m_applicationVersion);
    if (!m_email.isEmpty())
        properties.insert(QStringLiteral("distinct_id"), m_email);
    m_database->addEvent(event, properties, QDateTime::currentDateTimeUtc());
}

} // namespace korv
