/*
 * Builds opened flights for QML screen tests from option maps and judges what a window draws.
 * makeFlight fills the flight's data, wires descriptor, managers, robot and flight together, and
 * puts a FlightModel on top; the fixture keeps every part in m_flights while QML gets just the
 * model pointer. addMap finds a kept flight again by that pointer, and clear ends them all. The
 * two pixel checks use none of these flights: they grab the item's window and compare it with the
 * scene background or with a video frame.
 */
#include "FlightScreenFixture.h"

#include <lumerismodel/FlightModel.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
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
#include <viewer/SceneRenderer_p.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

namespace korv::screentest {

// Owns the parts of one flight, which point at each other through raw pointers. Members are
// destroyed in reverse order, so the model goes before the flight, and the flight before the
// robot, managers and descriptor it was given. Keep the declaration order when adding a member.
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

constexpr int SmallWidth = 64;
constexpr int SmallHeight = 36;

// Adds one map described by options. Each listed trajectory or cloud gets the id "map name/entry"
// and a file path in folder: entry "a" of map "m" becomes "m/a" with "a.traj" or "a.pcd". The
// paths are merely named here; no file is written.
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
    // A map the manager turns down still belongs to this function and has to be deleted here.
    if (!maps.add(map))
        delete map;
}

} // namespace

FlightScreenFixture::FlightScreenFixture(QObject* parent) : QObject(parent) {}

FlightScreenFixture::~FlightScreenFixture()
{
    // Runs before any member is destroyed, so the flights are gone before the folder behind
    // m_temp.
    clear();
}

FlightModel* FlightScreenFixture::makeFlight(const QVariantMap& options)
{
    auto opened = std::make_unique<OpenedFlight>();
    // The counter keeps rising after clear, so a later flight never shares a uuid or folder with
    // an earlier one.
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
    // Set when the option is present, so a given 0 is a known zero duration, different from
    // leaving it out.
    if (options.contains(QStringLiteral("durationSeconds")))
        data.setDuration(Time(options.value(QStringLiteral("durationSeconds")).toDouble(), sec, true));
    const double videoSeconds = options.value(QStringLiteral("videoSeconds")).toDouble();
    if (videoSeconds > 0) {
        const QString video = folder.filePath(QStringLiteral("video.mp4"));
        if (testing::VideoFixture::makeCounterVideo(video, videoSeconds, 10, 160, 90))
            data.setVideoFilesPaths({video});
        else
            qWarning("The fixture's video was not made");
    }
    if (options.contains(QStringLiteral("missingLog")))
        data.setFlightLogFilePath(folder.filePath(options.value(QStringLiteral("missingLog")).toString()));
    // Names a path without making a file. Coming after the made video, it replaces that video's
    // path when both options are given.
    if (options.contains(QStringLiteral("missingVideo")))
        data.setVideoFilesPaths({folder.filePath(options.value(QStringLiteral("missingVideo")).toString())});
    opened->descriptor = std::make_unique<FlightDescriptor>(data);
    opened->flight = std::make_unique<Flight>(opened->descriptor.get(), &opened->pois, &opened->maps);
    opened->robot.editIdentification()->setRobotType(
        DroneSpecType::Type(options.value(QStringLiteral("droneType"), int(DroneSpecType::Tarvo3)).toInt()));
    // An entry that is not a number, such as null, is still recorded, but with its time marked as
    // not known.
    for (const QVariant& time : options.value(QStringLiteral("recordedPois")).toList()) {
        const bool known = time.typeId() == QMetaType::Double || time.typeId() == QMetaType::Int;
        opened->robot.editPointsOfInterest()->append(TimeStamped(Time(time.toDouble(), sec, known)));
    }
    opened->flight->setRobot(&opened->robot);
    // Points are spaced along the log in list order: with the default spacing three of them lie at
    // 0.5, 1.5 and 2.5 s.
    double logTime = 0.5;
    const double spacing = options.value(QStringLiteral("poiSpacingSeconds"), 1.0).toDouble();
    const bool pictures = options.value(QStringLiteral("pictures")).toBool();
    for (const QString& id : options.value(QStringLiteral("pois")).toStringList()) {
        auto* poi = new PointOfInterest(id);
        auto* snapshot = new Snapshot(id + QStringLiteral("-shot"), nullptr);
        snapshot->setLogTime(Time(logTime, sec, true));
        logTime += spacing;
        // Either the snapshot has a plain picture from the start, or it is tied to the feed and
        // its picture must be asked for, which reconstructPois does below once all points are
        // added.
        if (pictures) {
            QImage image(SmallWidth, SmallHeight, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            snapshot->setPicture(new Picture(image, snapshot));
        } else {
            snapshot->setFeed(opened->pois.snapshotFeed());
        }
        poi->addSnapshot(snapshot);
        opened->pois.addPoi(poi);
    }
    // The program asks the feed for stored points' pictures once the flight's
    // trajectory is read; the fixture's points have theirs asked at once.
    opened->pois.reconstructPois();
    for (const QVariant& map : options.value(QStringLiteral("maps")).toList())
        fillMap(opened->maps, map.toMap(), folder.path());
    opened->model = std::make_unique<FlightModel>(opened->flight.get(), &opened->mapView);
    FlightModel* model = opened->model.get();
    // QML may take ownership of a parentless object returned from a method call and
    // garbage-collect it; the model is already owned by the unique_ptr and would be deleted twice.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    m_flights.push_back(std::move(opened));
    return model;
}

// The flight's folder is recovered from its ekvo path, so the map's files are looked for where
// makeFlight puts them. A model not kept here changes nothing.
void FlightScreenFixture::addMap(FlightModel* model, const QVariantMap& map)
{
    for (const auto& each : m_flights) {
        if (each->model.get() == model)
            fillMap(each->maps, map, QFileInfo(each->descriptor->flight().ekvoFilePath()).path());
    }
}

// Drops every model before any flight's other parts go. Model pointers handed out earlier are
// invalid afterwards.
void FlightScreenFixture::clear()
{
    for (auto& each : m_flights)
        each->model.reset();
    m_flights.clear();
}

// Tells whether any pixel of the 3 x 3 block around the point differs from the scene background. x
// and y count pixels of the grabbed window image, not of the item, and are truncated: 10.7 checks
// columns 9 to 11. Pixels outside the image are skipped, so a point well outside gives false, as
// does an item without a window.
bool FlightScreenFixture::sceneDrawnAt(QQuickItem* item, qreal x, qreal y) const
{
    if (!item || !item->window())
        return false;
    const QImage image = item->window()->grabWindow();
    const QColor background = SceneRenderer::Background;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at(int(x) + dx, int(y) + dy);
            if (!image.rect().contains(at))
                continue;
            const QColor c = image.pixelColor(at);
            // One channel is enough: a difference of 8 still passes as background, 9 counts as
            // drawn.
            if (qAbs(c.red() - background.red()) > 8 || qAbs(c.green() - background.green()) > 8
                || qAbs(c.blue() - background.blue()) > 8)
                return true;
        }
    }
    return false;
}

// Compares a part of the grabbed window with the video's frame at the given time; a higher result
// means a closer match. -1 means there was no window, no grabbed picture or no frame to compare.
double FlightScreenFixture::videoPsnr(QQuickItem* item, const QRectF& rect, const QString& video, double seconds)
{
    if (!item || !item->window())
        return -1;
    const QRect part = rect.toRect();
    const QImage shown = item->window()->grabWindow().copy(part);
    const QString shownPng = m_temp.filePath(QStringLiteral("shown.png"));
    const QString framePng = m_temp.filePath(QStringLiteral("frame.png"));
    const QString scaledPng = m_temp.filePath(QStringLiteral("scaled.png"));
    QString error;
    if (shown.isNull() || !shown.save(shownPng) || !testing::VideoFixture::frameAt(video, seconds, framePng, &error)) {
        qWarning() << "videoPsnr:" << error;
        return -1;
    }
    // Both at a small common size, so the two scalers' differences and the
    // pattern's fine noise weigh little beside what the frames show.
    const QString size = QStringLiteral("%1x%2!").arg(SmallWidth).arg(SmallHeight);
    const QString smallShown = m_temp.filePath(QStringLiteral("shown-small.png"));
    // The size reads "64x36!"; the exclamation mark makes ImageMagick ignore the aspect ratio, so
    // both pictures end up with equal dimensions, as a pixel-by-pixel comparison needs.
    testing::VideoFixture::run(QStringLiteral("convert"), {framePng, QStringLiteral("-resize"), size, scaledPng}, &error);
    testing::VideoFixture::run(QStringLiteral("convert"), {shownPng, QStringLiteral("-resize"), size, smallShown},
                               &error);
    return testing::VideoFixture::psnr(smallShown, scaledPng);
}

void installFlightScreenFixture(QQmlEngine* engine)
{
    // The engine is the fixture's parent, so the fixture and its flights end with it.
    engine->rootContext()->setContextProperty(QStringLiteral("flightScreens"), new FlightScreenFixture(engine));
}

} // namespace korv::screentest
