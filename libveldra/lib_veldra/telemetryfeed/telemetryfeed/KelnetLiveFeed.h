#pragma once

#include <telemetryfeed/KelnetFeed.h>
#include <telemetryfeed/telemetryfeed_export.h>

#include <logbookfetch/LogbookClient.h>

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace korv {

class IFlightLogbookDatabase;
class KelnetConnection;

/// The feed of a connected drone: the drone's live messages fill the robot
/// (see `KelnetFeed`), and the drone's logbook is brought onto the computer
/// as soon as the feed exists.
///
/// - Flight list: flights the database holds in the same or a newer version
///   are read from the database into the robot's flight logbook; the others
///   are downloaded.
/// - Downloaded flight: added to the robot's logbook, then updated in the
///   database when the last flight list held its uid, else added; a flight
///   whose text is not JSON is logged and skipped (offered again next time).
/// - End of the download: the robot's logbook is marked complete.
/// - A null database: every listed flight is downloaded and reaches the
///   robot's logbook, nothing is stored, with a warning.
///
/// Connection and database are not owned and must outlive the feed. Runs on
/// the connection's thread.
class TELEMETRYFEED_EXPORT KelnetLiveFeed : public KelnetFeed
{
    Q_OBJECT
public:
    KelnetLiveFeed(Robot* robot, KelnetConnection* connection, IFlightLogbookDatabase* database,
                   QObject* parent = nullptr);
    ~KelnetLiveFeed() override;

    KelnetConnection* connection() const { return m_connection; }
    IFlightLogbookDatabase* logbookDatabase() const { return m_database; }

public Q_SLOTS:
    void onLogbookFlightReceived(QString uid, ushort version, QString json);
    void onLogbookDownloadFinished() const;
    kelserviceqt::LogbookClient::VersionedFlightList
    onLogbookFlightListReceived(kelserviceqt::LogbookClient::VersionedFlightList uids);

private:
    KelnetConnection* m_connection;
    IFlightLogbookDatabase* m_database;
    std::optional<QHash<QString, int>> m_versions;
};

} // namespace korv
