#pragma once

// An opened flight in a temporary folder for the flight model tests: its
// flight file "<temp>/flight/flight-uuid.ekvo", managers of its own, and a
// drone whose video is 2 s behind its log, given to the flight on demand.

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <robot/Robot.h>
#include <scenedata/LasLoader.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <viewer/Viewer3dModel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace korv::flighttest {

inline Time seconds(double value)
{
    return Time(value, sec, true);
}

/// Waits until the 3D scene has read its clouds (it reads them on a worker).
inline void waitForClouds(Viewer3dModel* viewer)
{
    if (!viewer->isLoading())
        return;
    QSignalSpy loaded(viewer, &Viewer3dModel::loadingChanged);
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_FALSE(viewer->isLoading());
}

struct FlightSetup
{
    FlightSetup()
    {
        EXPECT_TRUE(temp.isValid());
        folder = QDir(temp.filePath(QStringLiteral("flight")));
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        FlightDescriptorData data(QStringLiteral("flight-uuid"));
        data.setEkvoFilePath(folder.filePath(QStringLiteral("flight-uuid.ekvo")));
        descriptor = std::make_unique<FlightDescriptor>(data);
        flight = std::make_unique<Flight>(descriptor.get(), &pois, &maps);
        robot.setVideoOffset(seconds(2));
    }

    void giveRobot() { flight->setRobot(&robot); }

    /// A point `id` held by the flight, with one snapshot (no picture) or none.
    PointOfInterest* addPoint(const QString& id, bool withSnapshot)
    {
        auto* poi = new PointOfInterest(id);
        if (withSnapshot)
            poi->addSnapshot(new Snapshot(id + QStringLiteral("-shot"), nullptr));
        pois.addPoi(poi);
        return poi;
    }

    /// A map with a LAS cloud of eleven points, point i at (i, 0, i) m,
    /// recorded at i s: the scene spans heights 0 m to 10 m.
    void addCloud()
    {
        QList<ColoredDataPoint> points;
        for (int i = 0; i <= 10; ++i)
            points.append(ColoredDataPoint(QVector3D(float(i), 0.0f, float(i)), Qt::white, 0.0f, seconds(i)));
        const QString path = temp.filePath(QStringLiteral("cloud.las"));
        ASSERT_TRUE(LasLoader::encode(path, points, 1, nullptr));
        auto* map = new MapData(QStringLiteral("map"), QStringLiteral("map"), true, MapElementData::origin());
        map->addPointCloud(new PointCloudData(QStringLiteral("cloud"), QStringLiteral("cloud"), path, true,
                                              MapElementData::origin(), 1.0f, map));
        ASSERT_TRUE(maps.add(map));
    }

    QTemporaryDir temp;
    std::unique_ptr<FlightDescriptor> descriptor;
    PointOfInterestManager pois;
    MapManager maps;
    Robot robot;
    QDir folder;
    std::unique_ptr<Flight> flight;
};

} // namespace korv::flighttest
