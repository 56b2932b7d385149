#pragma once

// Helpers of the core's tests that work with the flight manager: reading a
// database back with the sqlite3 tool and laying out a flight's folder.
// SQLITE3_PROGRAM is defined by the test's CMakeLists.txt.

#include <ingest/FlightFileEnvelope.h>
#include <robot/FlightDescriptorData.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace korv::coretest {

/// The rows of `sql` as the sqlite3 program prints them.
inline QStringList sqliteRows(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), database, sql});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// A flight folder "<root>/<uuid>" with its flight file (descriptor only) of
/// a model-3 drone; the log, when named, is not written.
inline FlightDescriptorData writeFlight(const QDir& root, const QString& uuid, const QString& logName = QString())
{
    const QDir folder(root.filePath(uuid));
    folder.mkpath(QStringLiteral("."));
    FlightDescriptorData data(uuid);
    data.setMission(QStringLiteral("Tank"), uuid, 1, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.setDateTime(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.editRobot()->setRobotType(DroneSpecType::Tarvo3);
    if (!logName.isEmpty())
        data.setFlightLogFilePath(folder.filePath(logName));
    data.setEkvoFilePath(folder.filePath(uuid + QStringLiteral(".ekvo")));
    EXPECT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data));
    return data;
}

} // namespace korv::coretest
