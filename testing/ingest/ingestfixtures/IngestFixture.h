#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korv::testing {

/// Where an import finds flights, laid out in a folder of the test's own.
///
/// Older model (two drives):
///     <root>/log-drive/LOGS/FLT0001_20240305_101500.vlog   (two flights)
///     <root>/media-drive/DCIM/FLT0001_20240305_101500_001.MP4 ...
/// The logs are the log reader's container (`LogWriter`); the videos are a
/// few bytes each (their content is not looked at by the import).
///
/// Newer model (the drone's share, read from its mount point, the setting
/// "ingest/shareMountPoint" of `Tarvo3StoragesManager`):
///     <mount>/avionics/logs/<flight>/flight.kvn       (a packet log)
///     <mount>/avionics/logs/<flight>/debug.kvn        (some flights)
///     <mount>/camera/DCIM/<flight>_001.MP4 ...        (videos)
///     <mount>/camera/DCIM/<flight>.JPG                (thumbnail)
///     <mount>/camera/DCIM/<flight>_thermal.MP4, <mount>/avionics/thermal/<flight>.tvm
///     <mount>/obc/bags/<flight>.bag
/// matching the logbook `model3Logbook` (the scripted drone serves it from
/// `model3Scenario`): a flight, an idle phase and a flight with thermal
/// video; its packet logs are the mapping fixture's synthetic flight (a
/// second of it).
class IngestFixture
{
public:
    struct Model2Flight
    {
        QString stem;       ///< the log's name without ".vlog"
        QString robotId;
        QString missionName;
        QString flightName;
        int flightNumber;
        qint64 startMs;     ///< since the epoch
        int videos;
    };

    struct Model3Flight
    {
        QString uid;
        int phase;
        bool thermal;
        bool debug;
        int videos;
        /// The logbook entry: the JSON form of the logbook family's flight data.
        QJsonObject entry;
    };

    static QList<Model2Flight> model2Flights();
    static QString logDrive(const QString& root);   ///< <root>/log-drive/LOGS
    static QString mediaDrive(const QString& root); ///< <root>/media-drive/DCIM
    /// Writes both drives; false with `error` set on failure.
    static bool makeModel2Drives(const QString& root, QString* error = nullptr);
    /// Replaces each video of the flight `index` of `model2Flights` on the
    /// media drive by a copy of `video` (a real one, for what reads videos).
    static bool replaceModel2Videos(const QString& root, int index, const QString& video, QString* error = nullptr);
    /// Writes into both drives `count` flights of their own, numbered from
    /// `first` (the same number gives the same flight), each with two videos
    /// of `videoBytes` bytes; false with `error` set on failure.
    static bool makeModel2Flights(const QString& root, int first, int count, qint64 videoBytes,
                                  QString* error = nullptr);

    static QList<Model3Flight> model3Logbook();
    /// Writes the share's three storages and every file of the logbook.
    static bool makeModel3Share(const QString& mountPoint, QString* error = nullptr);
    /// A scripted drone's scenario serving the logbook ("flights" only).
    static QJsonObject model3Scenario();
};

} // namespace korv::testing
