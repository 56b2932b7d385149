#include "FlightScreenFixture.h"

#include <lumerismodel/FlightModel.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/MapViewData.h>
#include <robot/Identification.h>
#include <robot/Robot.h>
#include <scenedata/MapData.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>
#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

namespace korv::screentest {

struct OpenedFlight
{
    std::unique_ptr<FlightDescriptor> descriptor;
    PointOfInterestManager pois;
    MapManager maps;
    MapViewData mapView;
    Robot robot;
    std::unique_ptr<Flight> flight;
    std::unique_ptr<FlightModel> model;
};

namespace {

void fillMap(MapManager& maps, const QVariantMap& options, const QString& folder)
{
    const QString name = options.value(QStringLiteral("name")).toString();
    auto* map = new MapData(name, name, true, MapElementData::origin());
    map->setRemovable(options.value(QStringLiteral("removable"), true).toBool());
    map->setSource(options.value(QStringLiteral("lvio")).toBool() ? MapData::Lvio : MapData::Cartiva);
    for (const QString& each : options.value(QStringLiteral("trajectories")).toStringList()) {
        map->addTrajectory(new TrajectoryData(
            name + QLatin1Char('/') + each, each, QDir(folder).filePath(each + QStringLiteral(".traj")), true,
            MapElementData::origin(), TrajectoryData::DefaultPointSize, TrajectoryData::DefaultPointColor,
            TrajectoryData::MaplabRotationCamera, TrajectoryData::MaplabRotationPoints, Time(0, sec, true),
            TrajectoryData::CameraPosition, map));
    }
    for (const QString& each : options.value(QStringLiteral("clouds")).toStringList()) {
        map->addPointCloud(new PointCloudData(name + QLatin1Char('/') + each, each,
                                              QDir(folder).filePath(each + QStringLiteral(".pcd")), true,
                                              MapElementData::origin(), PointCloudData::DefaultPointSize, map));
    }
    if (!maps.add(map))
        delete map;
}

} // namespace

FlightScreenFixture::FlightScreenFixture(QObject* parent) : QObject(parent) {}

FlightScreenFixture::~FlightScreenFixture()
{
    clear();
}

FlightModel* FlightScreenFixture::makeFlight(const QVariantMap& options)
{
    auto opened = std::make_unique<OpenedFlight>();
    const QString uuid = QStringLiteral("flight-%1").arg(++m_made);
    QDir folder(m_temp.filePath(uuid));
    folder.mkpath(QStringLiteral("."));
    FlightDescriptorData data(uuid);
    data.setEkvoFilePath(folder.filePath(uuid + QStringLiteral(".ekvo")));
    data.setMission(options.value(QStringLiteral("inspection")).toString(),
                    options.value(QStringLiteral("name"), QStringLiteral("Flight")).toString(),
                    options.value(QStringLiteral("number"), 1).toInt(),
                    QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC));
    data.setHasRadiation(options.value(QStringLiteral("radiation")).toBool());
    const double videoSeconds = options.value(QStringLiteral("videoSeconds")).toDouble();
    if (videoSeconds > 0) {
        const QString video = folder.filePath(QStringLiteral("video.mp4"));
        if (testing::VideoFixture::makeCounterVideo(video, videoSeconds, 10, 160, 90))
            data.setVideoFilesPaths({video});
        else
            qWarning("The fixture's video was not made");
    }
    opened->descriptor = std::make_unique<FlightDescriptor>(data);
    opened->flight = std::make_unique<Flight>(opened->descriptor.get(), &opened->pois, &opened->maps);
    opened->robot.editIdentification()->setRobotType(
        DroneSpecType::Type(options.value(QStringLiteral("droneType"), int(DroneSpecType::Tarvo3)).toInt()));
    opened->flight->setRobot(&opened->robot);
    for (const QString& id : options.value(QStringLiteral("pois")).toStringList()) {
        auto* poi = new PointOfInterest(id);
        poi->addSnapshot(new Snapshot(id + QStringLiteral("-shot"), nullptr));
        opened->pois.addPoi(poi);
    }
    for (const QVariant& map : options.value(QStringLiteral("maps")).toList())
        fillMap(opened->maps, map.toMap(), folder.path());
    opened->model = std::make_unique<FlightModel>(opened->flight.get(), &opened->mapView);
    FlightModel* model = opened->model.get();
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    m_flights.push_back(std::move(opened));
    return model;
}

void FlightScreenFixture::addMap(FlightModel* model, const QVariantMap& map)
{
    for (const auto& each : m_flights) {
        if (each->model.get() == model)
            fillMap(each->maps, map, QFileInfo(each->descriptor->flight().ekvoFilePath()).path());
    }
}

void FlightScreenFixture::clear()
{
    for (auto& each : m_flights)
        each->model.reset();
    m_flights.clear();
}

void installFlightScreenFixture(QQmlEngine* engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("flightScreens"), new FlightScreenFixture(engine));
}

} // namespace korv::screentest
