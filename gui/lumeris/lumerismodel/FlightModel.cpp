/*
 * Binds one opened flight to the child models of its screen and keeps them on the same moment. The
 * video drives the time: `setCurrentTime` only seeks, and the video's position signal then runs
 * `onTimeChanged`, which fetches the robot values, derives the log time and passes both on.
 * `m_currentTime` is log time, while the video works in video time, and the robot model converts
 * between the two. Context pictures take two steps, a queued request and a finish signal matched
 * by file path. When the flight is destroyed, the children are detached from its objects.
 */
#include "lumerismodel/FlightModel.h"
#include "lumerismodel/LocalPath_p.h"

#include "LumerisModelLogging_p.h"
#include "lumerismodel/AssociatedDataModel.h"
#include "lumerismodel/FlightDescriptorModel.h"
#include "lumerismodel/MapModel.h"
#include "lumerismodel/Objects3dTreeListModel.h"
#include "lumerismodel/RobotModel.h"

#include <control/EventsManager.h>
#include <coretools/FilesUtils.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <mission/VisualParameters.h>
#include <poiviewmodel/PointOfInterestListModel.h>
#include <poiviewmodel/PointOfInterestModel.h>
#include <poiviewmodel/SnapshotListModel.h>
#include <robot/Robot.h>
#include <videodeckmodel/FlightVideoModel.h>
#include <viewer/SelectionDataModel.h>
#include <viewer/Viewer3dModel.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace korv {

namespace {

Time seconds(double value)
{
    return Time(value, sec, true);
}

// The display mode in which the thermal picture is shown over the colour one.
constexpr int ThermalOverColour = 3;

// The colour map of a snapshot for the video's colour map (the two
// enumerations number their maps differently).
ColorMap::Type snapshotColorMap(FlightVideoModel::ColorMap colorMap)
{
    // Iron is the result for `IronBow` and for a value outside the enumeration. Leaving out a
    // default branch lets the compiler warn when a new map is not handled.
    switch (colorMap) {
    case FlightVideoModel::RainBow:
        return ColorMap::Rainbow;
    case FlightVideoModel::GreyScale:
        return ColorMap::Grayscale;
    case FlightVideoModel::IronBow:
        break;
    }
    return ColorMap::Iron;
}

// Whether `path` names a context picture of this model inside `folder`
// (symbolic links resolved).
bool isContextPictureIn(const QString& path, const QString& folder)
{
    // An empty path would make `QDir` mean the working directory, so it is refused before it is
    // resolved.
    if (folder.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    const QString root = QDir(folder).canonicalPath();
    // Canonical paths are empty for something that does not exist, so a missing file or folder
    // ends here, as does a path that names a directory.
    if (resolved.isEmpty() || root.isEmpty() || !QFileInfo(resolved).isFile())
        return false;
    // The added slash keeps a sibling folder out: with root "/data/f1", "/data/f1/a.png" passes
    // and "/data/f10/a.png" does not. Files in subfolders pass too.
    if (!resolved.startsWith(root + QLatin1Char('/')))
        return false;
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(
            QStringLiteral("*-context3d-*.png"), QRegularExpression::UnanchoredWildcardConversion)));
    // Both the given name and the resolved one must fit, so a link called "a-context3d-1.png" that
    // leads to "video.png" is refused.
    return pattern.match(file.fileName()).hasMatch() && pattern.match(QFileInfo(resolved).fileName()).hasMatch();
}

} // namespace

FlightModel::FlightModel(Flight* flight, MapViewData* mapView, QObject* parent)
    : QObject(parent)
    , m_flight(flight)
    , m_rawFlight(flight)
    , m_currentTime(seconds(0))
    , m_robot(new RobotModel(this))
    , m_video(new FlightVideoModel(this))
    , m_viewer3d(new Viewer3dModel(this))
    , m_selectionModel(new SelectionDataModel(this))
    , m_descriptor(new FlightDescriptorModel(flight ? flight->descriptor() : nullptr, this))
    , m_snapshots(new SnapshotGlobalListModel(flight ? flight->pois() : nullptr, this))
    , m_pois(new PointOfInterestListModel(flight ? flight->pois() : nullptr, this))
    , m_map(new MapModel(flight ? flight->maps() : nullptr, this))
    , m_tree(new Objects3dTreeListModel(flight ? flight->maps() : nullptr, mapView, this))
    , m_associatedData(new AssociatedDataModel(flight ? flight->visualParameters() : nullptr, this))
{
    m_viewer3d->setSelectionModel(m_selectionModel);
    // The children above accept null parts, but the connections and direct reads below need a
    // flight.
    if (m_flight) {
        m_viewer3d->setMaps(flight->maps());
        m_viewer3d->setMapView(mapView);
        m_viewer3d->setPois(flight->pois());
        m_viewer3d->setRobot(flight->robot());
        m_viewer3d->setVisualParameters(flight->visualParameters());
        if (flight->descriptor())
            m_viewer3d->setSceneId(flight->descriptor()->flight().uuid());
        connect(m_viewer3d, &Viewer3dModel::screenshotFinished, this, &FlightModel::onScreenshotFinished);
        connect(flight, &Flight::loadedChanged, this, &FlightModel::loadedChanged);
        connect(flight, &Flight::robotChanged, this, &FlightModel::onRobotChanged);
        if (flight->pois())
            connect(flight->pois(), &PointOfInterestManager::snapshotSelected, this, &FlightModel::snapshotSelected);
        connect(m_descriptor, &FlightDescriptorModel::mapFlight, flight, &Flight::mapFlight);
        // `destroyed` is emitted after guarded pointers have been cleared, so `m_flight` is
        // already null in the handler, which must work without the flight.
        connect(flight, &QObject::destroyed, this, &FlightModel::onFlightDestroyed);
        // The signal connected above reports only later changes; this call takes over a robot the
        // flight already has.
        onRobotChanged();
    }
    connect(m_map, &MapModel::loadingChanged, this, &FlightModel::loadingChanged);
    m_video->setRgb(videoFiles());
    m_video->setThermal(QStringList{thermalVideoFile()});
    // The 3D view asks in log time, which `setCurrentTime` converts before it seeks.
    connect(m_viewer3d, &Viewer3dModel::requestSetCurrentTime, this,
            [this](const Time& time) { setCurrentTime(time.value(sec)); });
    // Connected last, so signals the video raises while its files and offset are being set do not
    // reach `onTimeChanged`. Until a later signal the current time stays at 0 s.
    connect(m_video, &VideoModel::timePositionChanged, this, &FlightModel::onTimeChanged);
    connect(m_video, &VideoModel::offsetChanged, this, &FlightModel::onTimeChanged);
}

FlightModel::~FlightModel() = default;

void FlightModel::onFlightDestroyed()
{
    // The flight's robot, maps and points may go with it: nothing of the
    // model may reach them afterwards, whatever the video does next.
    disconnect(m_video, nullptr, this, nullptr);
    m_robot->setRobot(nullptr);
    m_viewer3d->setRobot(nullptr);
    m_viewer3d->setMaps(nullptr);
    m_viewer3d->setMapView(nullptr);
    m_viewer3d->setPois(nullptr);
    m_viewer3d->setVisualParameters(nullptr);
    m_video->setRgb({});
    m_video->setThermal({});
    // A picture that finishes after this finds no entry, and `onScreenshotFinished` leaves without
    // touching a point.
    m_contextQueue.clear();
}

bool FlightModel::loaded() const
{
    return m_flight && m_flight->isLoaded();
}

QStringList FlightModel::videoFiles() const
{
    if (!m_flight || !m_flight->descriptor())
        return {};
    return m_flight->descriptor()->flight().videoFilesPaths();
}

QStringList FlightModel::missingFiles() const
{
    if (!m_flight || !m_flight->descriptor())
        return {};
    const FlightDescriptorData& data = m_flight->descriptor()->flight();
    QStringList missing;
    // The log path is put in front, so it is reported first. A log that exists and a first video
    // "v1.mp4" that does not give the list "v1.mp4"; an empty path is not counted as missing.
    for (const QString& path : QStringList{data.flightLogFilePath()} + data.videoFilesPaths()) {
        const QFileInfo file(path);
        if (!path.isEmpty() && !file.isFile())
            missing << file.fileName();
    }
    return missing;
}

QString FlightModel::thermalVideoFile() const
{
    if (!m_flight || !m_flight->descriptor())
        return {};
    return m_flight->descriptor()->flight().thermalVideoFilePath();
}

bool FlightModel::hasThermalVideo() const
{
    const QString file = thermalVideoFile();
    return !file.isEmpty() && QFileInfo::exists(file);
}

SnapshotListModel* FlightModel::snapshots() const
{
    return m_snapshots;
}

QString FlightModel::currentVideoTime() const
{
    // The video time is not stored: it is converted back from the log time, the reverse of the
    // step in `onTimeChanged`.
    return m_robot->fromLogTime(m_currentTime).toString(Time::Clock);
}

QString FlightModel::dir() const
{
    if (!m_flight || !m_flight->descriptor())
        return {};
    const QString file = m_flight->descriptor()->flight().ekvoFilePath();
    // The empty case is kept apart because `QFileInfo` would turn an empty path into the working
    // directory.
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

double FlightModel::currentVideoTimeDouble() const
{
    return m_robot->fromLogTime(m_currentTime).value(sec);
}

PointOfInterestModel* FlightModel::createPointOfInterest(const QString& uid, QObject* parent)
{
    if (!m_flight || !m_flight->pois())
        return nullptr;
    // `value` gives null for an unknown uid, so a stale uid from the interface yields no model.
    IPointOfInterest* poi = m_flight->pois()->pois().value(uid);
    return poi ? new PointOfInterestModel(poi, parent) : nullptr;
}

void FlightModel::addNewPointOfInterest()
{
    if (!m_flight || !m_flight->pois())
        return;
    qCDebug(lcLumerisModel) << "Add new POI at log time:" << m_currentTime.toString(0, 6, true);
    // The point is placed by log time, not video time. The video's present look goes with it:
    // whether thermal lies over colour (display mode 3), its opacity setting and the translated
    // colour map.
    m_flight->pois()->addFromTime(m_flight, m_currentTime, QString(),
                                  static_cast<int>(m_video->displayMode()) == ThermalOverColour,
                                  m_video->thermalOpaque(), snapshotColorMap(m_video->thermalColorMap()));
}

void FlightModel::exportPointsOfInterest(const QString& path)
{
    if (m_flight)
        emit m_flight->askExportPointsOfInterest(m_flight, localPathOf(path));
}

void FlightModel::restorePointOfInterestsFromRobot()
{
    // The warning covers both a flight that is gone and one whose robot model holds no robot.
    if (!m_flight || !m_robot->robot()) {
        qCWarning(lcLumerisModel) << "Cannot restore POIs from robot";
        return;
    }
    qCDebug(lcLumerisModel) << "Restore POIs from robot";
    // The flag is cleared before the import is asked for, so the import starts with the flight
    // marked as not imported.
    m_flight->setPoisImported(false);
    m_flight->importPointsOfInterestFromRobot();
}

void FlightModel::createDocxReport(const QString& reportPath)
{
    if (m_flight)
        emit m_flight->askCreateDocxReport(m_flight, reportPath);
}

Flight::PointFilter FlightModel::pointFilter() const
{
    // The 3D view shows the flight's robot (`onRobotChanged`).
    const Robot* drone = m_flight ? m_flight->robot() : nullptr;
    // The time cut-offs are shifted by the video offset, or by 0 without a robot, before they are
    // compared with recorded times. Cut-offs of 10 s and 20 s with an offset of 2.5 s keep points
    // recorded from 12.5 s to 22.5 s, both ends included; one at 12 s is dropped.
    const float offset = drone ? static_cast<float>(drone->videoOffset().value(sec)) : 0.0f;
    const float timeMin = static_cast<float>(m_viewer3d->cutoffTimeMinSec()) + offset;
    const float timeMax = static_cast<float>(m_viewer3d->cutoffTimeMaxSec()) + offset;
    const double heightMin = m_viewer3d->cutoffHeightMin();
    const double heightMax = m_viewer3d->cutoffHeightMax();
    return [timeMin, timeMax, heightMin, heightMax](ColoredDataPoint& point, bool testTime) {
        // With `testTime` false only the height decides. Times are compared as float, like the
        // limits above, while heights stay double.
        if (testTime) {
            const float t = static_cast<float>(point.timeRecorded().value(sec));
            if (timeMin > t || t > timeMax)
                return false;
        }
        const double z = point.v().z();
        // Both limits are included. Written as a negation, the test also keeps a point whose
        // height is not a number, since comparisons with NaN are false.
        return !(heightMin > z || z > heightMax);
    };
}

void FlightModel::exportFilteredPointCloud(const QString& lasFilePath)
{
    if (m_flight)
        emit m_flight->askExportFilteredPoints(m_flight, lasFilePath, pointFilter());
}

void FlightModel::exportRadValues(const QString& radFilePath)
{
    if (m_flight)
        emit m_flight->askExportRadValues(m_flight, radFilePath);
}

void FlightModel::createMap()
{
    if (m_flight)
        m_flight->mapFlight();
}

double FlightModel::logToVideoTime(double time) const
{
    return m_robot->fromLogTime(seconds(time)).value(sec);
}

void FlightModel::selectSnapshot(const QString& poiId, const QString& snapshotId)
{
    if (m_flight && m_flight->pois())
        m_flight->pois()->selectSnapshot(poiId, snapshotId);
}

void FlightModel::close()
{
    qCDebug(lcLumerisModel) << "Emit close signal";
    // Nothing is closed here; the receiver of the signal acts on it. The descriptor is null when
    // the flight has already gone, so receivers have to allow for that.
    emit askClose(m_flight ? m_flight->descriptor() : nullptr);
}

QString FlightModel::screenshot3dName(PointOfInterestModel* poi) const
{
    if (!m_flight || !poi || !poi->poi() || !poi->snapshots() || poi->snapshots()->count() < 1)
        return {};
    // The name has to fit the "*-context3d-*.png" pattern of `isContextPictureIn`, or
    // `removeScreenshot3d` would not delete the file. For a point "p7" the text passed on is
    // "p7-context3d-" followed by a fresh uuid and ".png", so repeated pictures of one point get
    // different names. The two-argument `arg` replaces both places in one pass, so a "%2" inside
    // an id stays as it is.
    const QString name = FilesUtils::validateName(QStringLiteral("%1-context3d-%2.png")
                                                      .arg(poi->poi()->id(),
                                                           QUuid::createUuid().toString(QUuid::WithoutBraces)));
    return QDir(dir()).absoluteFilePath(name);
}

void FlightModel::screenshot3d(PointOfInterestModel* poi)
{
    const QString name = screenshot3dName(poi);
    if (name.isEmpty())
        return;
    EventsManager::get()->logEvent(QStringLiteral("create_context3d_start"), name);
    // Queued before the picture is requested, so the entry is there even if the view finishes
    // within the call. The path is the key, and the guarded pointer becomes null if the point is
    // deleted meanwhile.
    m_contextQueue.insert(name, QPointer<IPointOfInterest>(poi->poi()));
    m_viewer3d->screenshot(name);
}

void FlightModel::onScreenshotFinished(const QString& filePath)
{
    // `take` removes the entry, so each request is handled once; a path that was not queued gives
    // a null pointer. The snapshots are tested again because the point may have lost them since
    // the request.
    const QPointer<IPointOfInterest> poi = m_contextQueue.take(filePath);
    if (!poi || poi->snapshots().isEmpty())
        return;
    poi->snapshots().first()->addContextPicture(filePath);
    EventsManager::get()->logEvent(QStringLiteral("create_context3d_finished"), filePath);
}

void FlightModel::removeScreenshot3d(const QString& fileName)
{
    if (!m_flight)
        return;
    EventsManager::get()->logEvent(QStringLiteral("remove_context3d_start"), fileName);
    if (m_flight->pois()) {
        // Iterates over a copy of the container, so a change to the flight's points while pictures
        // are removed does not disturb the loop.
        const auto pois = m_flight->pois()->pois();
        for (IPointOfInterest* poi : pois) {
            if (!poi)
                continue;
            for (ISnapshot* snapshot : poi->snapshots()) {
                // The reference must equal the given path character for character; another
                // spelling of the same file is not matched.
                if (snapshot && snapshot->contextPictures().contains(fileName, Qt::CaseSensitive))
                    snapshot->removeContextPicture(fileName);
            }
        }
    }
    // Only a context picture of this flight is ever deleted.
    const bool removed = isContextPictureIn(fileName, dir()) && QFile::remove(fileName);
    // Logs "true" only when the name and folder check passed and the file was deleted; a file that
    // is already missing gives "false".
    EventsManager::get()->logEvent(QStringLiteral("remove_context3d_finished"),
                                   removed ? QStringLiteral("true") : QStringLiteral("false"));
}

bool FlightModel::generateThumbnail(const QString& fileName, int width, int height)
{
    // The thumbnail is not put into `m_contextQueue`, so it is not attached to a point.
    return m_viewer3d->screenshotThumbnail(fileName, width, height);
}

void FlightModel::setCurrentTime(double valueSec)
{
    // `m_currentTime` is left alone here and follows once the video reports its new position, so
    // the two do not drift apart if the seek lands elsewhere.
    m_video->seek(m_robot->fromLogTime(seconds(valueSec)).value(sec));
}

void FlightModel::onRobotChanged()
{
    if (!m_flight)
        return;
    Robot* robot = m_flight->robot();
    // The robot model and the 3D view get the new robot before the offset is set, because the
    // video's `offsetChanged` runs `onTimeChanged`, which reads from them. A null robot is passed
    // on to both, while the video keeps the offset it had.
    m_robot->setRobot(robot);
    m_viewer3d->setRobot(robot);
    if (robot)
        m_video->setOffsetSec(robot->videoOffset().value(sec));
}

void FlightModel::onTimeChanged()
{
    const Time videoTime = seconds(m_video->timePosition());
    // Has to come first: the thermal limits read further down belong to the moment fetched here.
    m_robot->fetchData(videoTime);
    m_currentTime = m_robot->toLogTime(videoTime);
    m_viewer3d->setRobotLogTime(m_currentTime);
    m_video->setHasThermalMinMax(m_robot->hasThermalMinMax());
    m_video->setThermalMinMax(m_robot->thermalMin(), m_robot->thermalMax());
    m_video->setThermalVideoMinMax(m_robot->thermalVideoMin(), m_robot->thermalVideoMax());
    // Emitted last, so listeners that read the time or the child models find them already at the
    // new moment.
    emit currentTimeChanged();
}

} // namespace korv
