#pragma once

// Flight folders for the core's tests that open flights through the flight
// manager.

#include <ingest/FlightFileEnvelope.h>
#include <robot/FlightDescriptorData.h>

#include <QDateTime>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace korv::coretest {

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
