#pragma once

#include <mappingfixtures/FlightFixture.h>
#include <missionfixtures/FlightGenerator.h>
#include <mission/FlightDatabase.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace korv::testing {

/// Generates `count` flights under `root` into the database, each with a
/// flight log and a video file so that the flight manager can open it, and
/// appends their uuids to `uuids`. Fails the test on any error.
inline void writeOpenableFlights(const QDir& root, int count, FlightDatabase* database, QStringList& uuids)
{
    ASSERT_EQ(missionfixtures::generateFlights(root, count, database), count);
    for (int n = 0; n < count; ++n) {
        const FlightDescriptorData data = missionfixtures::generatedFlight(root, n);
        uuids << data.uuid();
        QString error;
        ASSERT_TRUE(FlightFixture::writePacketLog(data.flightLogFilePath(), 5, &error)) << error.toStdString();
        QFile video(data.videoFilesPaths().first());
        ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        video.write("not really a video");
    }
}

} // namespace korv::testing
