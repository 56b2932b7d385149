/*
 * Brings the drone's logbook into the robot's flight logbook and the database, on top of the live
 * data the base class handles. The constructor wires the logbook client and starts it; the
 * client's flight list goes through the filter, which answers with the flights to fetch and loads
 * the others from the database. Fetched flights then arrive one at a time and are stored.
 * m_versions links the two steps: the filter fills it with the stored versions, and a flight that
 * parses updates it.
 */
#include "KelnetLiveFeed.h"

#include "FeedLogging_p.h"

#include <connection/KelnetConnection.h>
#include <logbook/IFlightLogbookDatabase.h>
#include <robot/FlightLogbook.h>
#include <robot/Robot.h>

#include <QJsonDocument>
#include <QJsonParseError>

namespace korv {

KelnetLiveFeed::KelnetLiveFeed(Robot* robot, KelnetConnection* connection, IFlightLogbookDatabase* database,
                               QObject* parent)
    : KelnetFeed(robot, connection->endpoint(), parent),
      m_connection(connection),
      m_database(database)
{
    kelserviceqt::LogbookClient* client = connection->logbookClient();
    connect(client, &kelserviceqt::LogbookClient::flightReceived, this, &KelnetLiveFeed::onLogbookFlightReceived);
    connect(client, &kelserviceqt::LogbookClient::finished, this,
            [] { qCDebug(lcTelemetryKelnet) << "Logbook download finished !"; });
    // The filter has to be in place before start, so that the flight list finds it.
    client->setFlightFilterCallback([this](const kelserviceqt::LogbookClient::VersionedFlightList& uids) {
        return onLogbookFlightListReceived(uids);
    });
    client->start();
    connect(client, &kelserviceqt::LogbookClient::finished, this, &KelnetLiveFeed::onLogbookDownloadFinished);
}

KelnetLiveFeed::~KelnetLiveFeed()
{
    // The client outlives the feed: it must not call back into it.
    if (m_connection)
        m_connection->logbookClient()->setFlightFilterCallback({});
}

kelserviceqt::LogbookClient::VersionedFlightList
KelnetLiveFeed::onLogbookFlightListReceived(kelserviceqt::LogbookClient::VersionedFlightList uids)
{
    if (m_database) {
        m_versions = m_database->listFlights();
    } else {
        qCWarning(lcTelemetryKelnet) << "No logbook database: every listed flight is downloaded";
        m_versions = QHash<QString, int>();
    }
    kelserviceqt::LogbookClient::VersionedFlightList result;
    for (const kelserviceqt::LogbookClient::VersionedUid& entry : uids) {
        // A uid the database lacks counts as -1, below version 0, so it is fetched. Stored 3
        // against listed 4 is fetched too; stored 3 against listed 3 is not. Without a database
        // the hash is empty, so getFlight below is not reached through a null pointer.
        const int stored = m_versions->value(entry.uid, -1);
        if (stored < int(entry.version)) {
            result.append(entry);
            continue;
        }
        robot()->editFlightLogbook()->add(m_database->getFlight(entry.uid).flightData);
    }
    return result;
}

void KelnetLiveFeed::onLogbookFlightReceived(QString uid, ushort version, QString json)
{
    qCDebug(lcTelemetryKelnet) << "Logbook flight received:" << uid;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Returning before m_versions is touched keeps an unreadable flight from counting as held.
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcTelemetryKelnet) << "Invalid JSON received for flight" << uid << error.errorString();
        return;
    }
    IFlightLogbookDatabase::Flight flight;
    flight.uid = uid;
    flight.version = version;
    flight.flightData = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    flight.uploaded = false;
    robot()->editFlightLogbook()->add(document);

    if (!m_database) {
        qCWarning(lcTelemetryKelnet) << "No logbook database: flight" << uid << "is not stored";
    } else if (m_versions && m_versions->contains(uid)) {
        m_database->updateFlight(flight);
    } else {
        m_database->addFlight(flight);
    }
    if (!m_versions)
        m_versions = QHash<QString, int>();
    // Recorded so that the same uid received again is updated in the database instead of added a
    // second time.
    m_versions->insert(uid, version);
}

void KelnetLiveFeed::onLogbookDownloadFinished() const
{
    robot()->editFlightLogbook()->setComplete(true);
}

} // namespace korv
