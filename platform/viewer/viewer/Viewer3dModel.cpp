/*
 * Turns the maps' point clouds and trajectories, a ground grid and the user's measurements into
 * one scene geometry, and works out the camera and frame it is drawn with. Cloud files are read on
 * worker threads; takeCloud() stores each result on arrival and calls rebuild(), which measures
 * the bounds, applies the cut-offs and swaps in a new geometry. frame() joins that geometry with
 * the camera, colouring and markers, so a change to those alone needs no rebuild. Picking projects
 * points with the same matrices. Image drawing first waits for the pending clouds, then renders
 * one frame offscreen.
 */
#include "Viewer3dModel.h"

#include "SceneRenderer_p.h"
#include "SelectionDataModel.h"
#include "ViewerLog_p.h"

#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <mission/MapViewData.h>
#include <mission/VisualParameters.h>
#include <robot/IRobot.h>
#include <scenedata/LasLoader.h>
#include <scenedata/LineLimit.h>
#include <scenedata/MapData.h>
#include <scenedata/PcdLoader.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>
#include <tasks/TaskInfo.h>
#include <unitsview/MeasurementSystemModel.h>

#include <QFile>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>

namespace korv {

namespace {

// How far from the click a point may lie and still be picked. selectPoint() compares squared
// distances, so its limit starts at 100 square pixels.
constexpr float PickRadiusPixels = 10.0f;
// fitCamera(), panCamera() and setCameraOrthographic() derive distances and sizes from this angle
// and frame() hands it to the renderer. They must agree, or a fitted scene would not fill the view
// and a drag would not keep pace with the pointer.
constexpr float FieldOfViewDeg = 45.0f;

// Shared by all models in the process, so two geometries never carry the same number, even when
// different models built them.
std::atomic<quint64> nextGeneration{1};

QColor measureColor()
{
    return QColor(255, 220, 0);
}

/// At least the number of points a PCD file holds, and close to it: its
/// lines (one more than its line feeds), but no more than points of the
/// shortest line ("0 0 0 0\n") fit in its bytes. Its cloud is then read into
/// buffers that never grow. 0 when the file cannot be read, or once a run of
/// bytes without a line feed passes a line's bound (the reader refuses it).
size_t pointBound(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max()))
        return 0;
    constexpr size_t ShortestPointLine = 8;
    // The file is counted in blocks of 1 MiB, so counting takes the same memory for a small and a
    // huge file.
    std::vector<char> block(size_t(1) << 20);
    // Starts at one because the last line may end without a line feed.
    size_t lines = 1;
    size_t sinceFeed = 0; // bytes since the last line feed
    const qint64 size = file.size();
    // Only the size seen at opening is read, so a file that grows meanwhile cannot prolong the
    // loop.
    qint64 left = size;
    while (left > 0) {
        const qint64 read = file.read(block.data(), qMin(left, qint64(block.size())));
        // Without this exit a file cut short while it is read would keep the loop running, since
        // `left` would no longer shrink.
        if (read <= 0)
            break;
        const char* const begin = block.data();
        const char* const end = begin + read;
        lines += size_t(std::count(begin, end, '\n'));
        // Searches backwards; base() of the hit points just past the line feed. For a block ending
        // in "\ncde" the open run is 3 bytes. When base() is the block's begin there was no line
        // feed, and the whole block adds to the run carried over from the blocks before.
        const auto lastFeed = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), '\n');
        sinceFeed = lastFeed.base() == begin ? sinceFeed + size_t(read) : size_t(end - lastFeed.base());
        if (sinceFeed > size_t(MaxTextLineLength) + 1)
            return 0;
        left -= read;
    }
    // The byte count caps files with many empty lines: 800 bytes of nothing but line feeds count
    // as 801 lines, but the result is 800 / 8 + 1 = 101.
    return qMin(lines, size_t(size) / ShortestPointLine + 1);
}

/// True when a buffer's unused room is worth a copy to give it back.
bool roomToGiveBack(size_t size, size_t capacity)
{
    // Worth it when more than a sixteenth is unused: of a capacity of 1600, 1499 elements leave
    // 101 unused and qualify, 1500 leave 100 and do not. An empty buffer without capacity does not
    // qualify.
    return capacity - size > capacity / 16;
}

/// Gives back a buffer's unused room where that is worth a copy.
template <typename T>
void giveBackRoom(std::vector<T>& buffer)
{
    // Shrinking usually copies into a smaller buffer, and both exist until the copy is done; hence
    // the check first.
    if (roomToGiveBack(buffer.size(), buffer.capacity()))
        buffer.shrink_to_fit();
}

/// The values of one point's attribute (a time, an intensity) as a cloud is
/// read: none while every point holds the first point's, one a point from
/// the first that differs, in a buffer the size of the points' (`room`).
void keepDiffering(std::vector<float>& kept, float first, float value, size_t count, size_t room)
{
    // An empty `kept` means that all points so far had the value `first`. `count` is the number of
    // points before this one, so the missing values are filled in late: for 5, 5, 7 nothing is
    // kept until the 7 comes with a count of 2, then {5, 5} is written and 7 added. From there on
    // each call adds one value, which keeps the indices equal to the points'.
    if (kept.empty() && value != first) {
        kept.reserve(room);
        kept.assign(count, first);
    }
    if (!kept.empty())
        kept.push_back(value);
}

/// A buffer for the values of the points shown of a cloud, where they are
/// wanted and the cloud holds them (`values`); null otherwise.
std::shared_ptr<std::vector<float>> valuesShown(bool wanted, const std::shared_ptr<const std::vector<float>>& values,
                                                size_t room)
{
    if (!wanted || !values)
        return nullptr;
    auto shown = std::make_shared<std::vector<float>>();
    shown->reserve(room);
    return shown;
}

/// Widens `span` (low, high) to hold `low` to `high`.
void widen(std::pair<float, float>& span, float low, float high)
{
    // A span that holds nothing starts as (infinity, -infinity), so the first call simply takes
    // over `low` and `high`. Widening by 2 to 5 and then by 3 to 9 gives 2 to 9.
    span.first = std::min(span.first, low);
    span.second = std::max(span.second, high);
}

} // namespace

// The OpenGL objects for drawing into images, kept between calls of renderImage() so that the
// context is made once. Members are destroyed in reverse order, so the renderer and the
// framebuffer go before the context they belong to, and the context before its surface.
struct Viewer3dModel::OffscreenTarget
{
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    std::unique_ptr<SceneRenderer> renderer;
};

Viewer3dModel::Viewer3dModel(QObject* parent)
    : QObject(parent), m_cutoffTimeMax(std::numeric_limits<double>::max())
{
    // The slice's height texts are shown in the chosen unit system.
    connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::systemChanged, this,
            &Viewer3dModel::cutoffHeightChanged);
    // visiblePointCount() and selectPoint() dereference the geometry, so one exists from the
    // start, even without maps.
    rebuild();
}

Viewer3dModel::~Viewer3dModel()
{
    // The renderer and the framebuffer hold OpenGL resources, which can only be released while
    // their context is current. The destructor of the target alone would not make it so.
    if (m_offscreen && m_offscreen->context.makeCurrent(&m_offscreen->surface)) {
        m_offscreen->renderer.reset();
        m_offscreen->fbo.reset();
        m_offscreen->context.doneCurrent();
    }
}

template <typename T>
void Viewer3dModel::assign(T& member, const T& value, void (Viewer3dModel::*changed)(), bool redraw)
{
    // An unchanged value costs no rebuild and emits nothing, which also ends loops between
    // properties bound to each other.
    if (member == value)
        return;
    member = value;
    // Rebuilds before the property's own signal, so a listener that asks for heights or the
    // visible point count gets those of the new value.
    if (redraw)
        rebuild();
    emit(this->*changed)();
}

// --- the scene ---------------------------------------------------------------

void Viewer3dModel::setMaps(MapManager* maps)
{
    if (m_maps == maps)
        return;
    // The old manager's maps and clouds may live on, so their connections are cut here; otherwise
    // they would go on loading clouds into this scene.
    if (m_maps) {
        disconnect(m_maps, nullptr, this, nullptr);
        for (MapData* map : m_maps->maps())
            unwatchMap(map);
    }
    forgetClouds();
    m_maps = maps;
    if (maps) {
        connect(maps, &MapManager::mapAdded, this, [this](MapData* map) {
            watchMap(map);
            rebuild();
        });
        // The clouds must be forgotten before the rebuild: updateBounds() goes through all clouds
        // held, whether or not a map still lists them.
        connect(maps, &MapManager::mapRemoved, this, [this](MapData* map) {
            unwatchMap(map);
            rebuild();
        });
        // The maps can no longer be walked through the dying manager, so all clouds are dropped at
        // once rather than map by map.
        connect(maps, &QObject::destroyed, this, [this] {
            forgetClouds();
            rebuild();
        });
        for (MapData* map : maps->maps())
            watchMap(map);
    }
    rebuild();
}

// Starts reading the map's clouds and follows its changes. It does not rebuild for the map itself;
// the caller does so afterwards, so setMaps() can watch many maps and rebuild once.
void Viewer3dModel::watchMap(MapData* map)
{
    for (PointCloudData* cloud : map->pointClouds())
        loadCloud(cloud);
    // The new cloud has no points yet when this rebuild runs; takeCloud() rebuilds again once its
    // file is read.
    connect(map, &MapData::pointCloudAdded, this, [this](PointCloudData* cloud) {
        loadCloud(cloud);
        rebuild();
    });
    connect(map, &MapData::pointCloudRemoved, this, [this](const PointCloudData* cloud) {
        forgetCloud(cloud);
        rebuild();
    });
    connect(map, &MapData::trajectoryAdded, this, &Viewer3dModel::rebuild);
    connect(map, &MapData::trajectoryRemoved, this, &Viewer3dModel::rebuild);
    connect(map, &MapElementData::modified, this, &Viewer3dModel::rebuild);
    // A map that dies takes its clouds along, and each cloud leaves the
    // scene as it goes (loadCloud).
}

// Undoes watchMap() for a map that is still alive, including the connections loadCloud() made to
// its clouds. The caller rebuilds afterwards.
void Viewer3dModel::unwatchMap(MapData* map)
{
    disconnect(map, nullptr, this, nullptr);
    for (PointCloudData* cloud : map->pointClouds()) {
        disconnect(cloud, nullptr, this, nullptr);
        forgetCloud(cloud);
    }
}

size_t Viewer3dModel::Cloud::pointCount() const
{
    return points ? points->size() : 0;
}

// Reads one cloud file on a worker thread. It works only from the path and hands back a finished
// value, so it shares no state with the model, which goes on being used on its own thread
// meanwhile.
Viewer3dModel::Cloud Viewer3dModel::readCloud(const QString& path)
{
    Cloud loaded;
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite limits give way to the first value compared with them. A cloud without points keeps
    // low above high, which is why users of these limits look at the point count first.
    float low[5] = {inf, inf, inf, inf, inf}; // x, y, z, time, intensity
    float high[5] = {-inf, -inf, -inf, -inf, -inf};
    auto points = std::make_shared<std::vector<CloudPoint>>();
    std::vector<float> times;
    std::vector<float> intensities;
    float firstTime = 0.0f;
    float firstIntensity = 0.0f;
    // Takes one point from either reader: widens the limits, keeps its time and intensity where
    // needed, then stores it. The point is stored last because keepDiffering() needs the number of
    // points before this one.
    auto take = [&](const ColoredDataPoint& point) {
        const QVector3D& v = point.v();
        const float time = float(point.timeRecorded().value(sec));
        const float value[5] = {v.x(), v.y(), v.z(), time, point.intensity()};
        for (int axis = 0; axis < 5; ++axis) {
            low[axis] = qMin(low[axis], value[axis]);
            high[axis] = qMax(high[axis], value[axis]);
        }
        // The points' times and intensities are kept once one differs from
        // the first's.
        if (points->empty()) {
            firstTime = time;
            firstIntensity = point.intensity();
        } else {
            // The points' capacity serves as room, so once values differ their buffer is made as
            // large as the points' and need not grow along with them.
            keepDiffering(times, firstTime, time, points->size(), points->capacity());
            keepDiffering(intensities, firstIntensity, point.intensity(), points->size(), points->capacity());
        }
        const QColor& color = point.color();
        points->push_back({v.x(), v.y(), v.z(),
                           {{quint8(color.red()), quint8(color.green()), quint8(color.blue()), quint8(color.alpha())}}});
    };
    // The readers say through it why a file did not read.
    const auto reading = QSharedPointer<TaskInfo>::create();
    // The suffix alone decides, in any case: "scan.LAS" goes to the LAS reader, and whatever has
    // another suffix or none is read as PCD.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("las")) {
        // Each block of points is taken as the reader makes it: the cloud
        // never exists twice in memory, and its buffer is made at its size
        // once.
        const auto takeBlock = [&](const ColoredDataPoint* read, size_t count, quint64 total) {
            // The total comes with each block, but the capacity is 0 only until the first block
            // has reserved it.
            if (points->capacity() == 0)
                points->reserve(size_t(total));
            std::for_each(read, read + count, take);
        };
        if (!LasLoader::decode(path, reading, takeBlock)) {
            // A file that failed to read shows none of its points.
            points = std::make_shared<std::vector<CloudPoint>>();
            times = {};
            intensities = {};
            // Back to the starting limits, so that a failed cloud looks just like one without
            // points and cannot stretch the scene's bounds.
            std::fill(std::begin(low), std::end(low), inf);
            std::fill(std::begin(high), std::end(high), -inf);
        }
    } else {
        // Each point is taken as the reader offers it and none is kept in
        // its list: the cloud never exists twice in memory, and its buffer
        // is made at its size once.
        points->reserve(pointBound(path));
        PcdLoader::decode(
            path, reading,
            [&](ColoredDataPoint& point) {
                take(point);
                return false;
            },
            QQuaternion());
        // pointBound() counts header and empty lines too and may lie above the true number of
        // points. The LAS branch has no such step because it reserves the total its reader states.
        giveBackRoom(*points);
        giveBackRoom(times);
        giveBackRoom(intensities);
    }
    // A path that is no file, such as that of a cloud whose file is missing, yields an empty cloud
    // without an error; only an existing file that fails to read is reported.
    if (reading->result() == Tasks::Failure && QFileInfo(path).isFile()) {
        const QString why = reading->message();
        // The path is put in front only when the reader's message lacks it: "bad header" becomes
        // "a.pcd: bad header". Both arguments go into one arg() call, so a "%1" or "%2" within the
        // path is not replaced in turn.
        loaded.error = why.contains(path) ? why : QStringLiteral("%1: %2").arg(path, why);
    }
    loaded.points = std::move(points);
    // No times means that all points share one, which is then both timeLow and timeHigh. The same
    // goes for the intensities below.
    if (!times.empty())
        loaded.times = std::make_shared<const std::vector<float>>(std::move(times));
    if (!intensities.empty())
        loaded.intensities = std::make_shared<const std::vector<float>>(std::move(intensities));
    loaded.low = QVector3D(low[0], low[1], low[2]);
    loaded.high = QVector3D(high[0], high[1], high[2]);
    loaded.timeLow = low[3];
    loaded.timeHigh = high[3];
    loaded.intensityLow = low[4];
    loaded.intensityHigh = high[4];
    qCDebug(viewerLog) << "Point cloud" << path << "holds" << loaded.pointCount() << "points"
                       << (loaded.times ? "with their times" : "recorded at one time")
                       << (loaded.intensities ? "and their intensities" : "of one intensity");
    return loaded;
}

// Starts reading the cloud's file in the background; the points join the scene in takeCloud().
// Called again for the same cloud, it gives up the earlier reading first, so one cloud has at most
// one reader in m_loading.
void Viewer3dModel::loadCloud(PointCloudData* cloud)
{
    forgetCloud(cloud);
    auto* reader = new QFutureWatcher<Cloud>(this);
    m_loading.insert(cloud, reader);
    // Connected before setFuture(), or a reading that ends at once could finish unnoticed. The
    // reader goes along so that takeCloud() can tell it from a later one for the same cloud.
    connect(reader, &QFutureWatcherBase::finished, this, [this, cloud, reader] { takeCloud(cloud, reader); });
    reader->setFuture(QtConcurrent::run(&Viewer3dModel::readCloud, cloud->pcFile()));
    connect(cloud, &MapElementData::modified, this, &Viewer3dModel::rebuild, Qt::UniqueConnection);
    // The cloud is already being destroyed here, so its pointer serves only as the key to look it
    // up and must not be dereferenced.
    connect(cloud, &QObject::destroyed, this, [this, cloud] {
        forgetCloud(cloud);
        rebuild();
    });
    reportLoading();
}

// Moves a finished reading into the scene. Reached from the reader's finished signal and directly
// from finishLoading(), so the same reader may turn up here more than once.
void Viewer3dModel::takeCloud(const PointCloudData* cloud, QFutureWatcher<Cloud>* reader)
{
    // A reader that was given up (its cloud left or was read again) is ignored.
    if (m_loading.value(cloud) != reader)
        return;
    // Must leave m_loading before the rebuild, which asks isLoading() whether the camera should
    // still follow the arriving clouds.
    m_loading.remove(cloud);
    m_clouds.insert(cloud, reader->result());
    // After finishLoading() the finished signal may still be on its way. The reader is deleted
    // later, not at once, because this may run inside its own signal.
    reader->disconnect(this);
    reader->deleteLater();
    rebuild();
    reportLoading();
    // Looked up afresh, as listeners to the signals above may have removed the cloud; value() then
    // gives an empty one, without an error.
    const QString error = m_clouds.value(cloud).error;
    if (!error.isEmpty())
        emit cloudNotRead(error);
}

// Blocks until the pending clouds are in the scene. takeCloud() removes the entry and its signals
// may change m_loading further, so each round starts again from the first entry instead of
// stepping an iterator.
void Viewer3dModel::finishLoading()
{
    while (!m_loading.isEmpty()) {
        const auto next = m_loading.constBegin();
        next.value()->waitForFinished();
        takeCloud(next.key(), next.value());
    }
}

// Drops the cloud's points and any reading under way, and does nothing for an unknown cloud. The
// scene still shows the points until the caller rebuilds.
void Viewer3dModel::forgetCloud(const PointCloudData* cloud)
{
    m_clouds.remove(cloud);
    if (QFutureWatcher<Cloud>* reader = m_loading.take(cloud)) {
        // The reading runs to its end on its worker; its result is dropped.
        reader->disconnect(this);
        reader->deleteLater();
    }
    reportLoading();
}

void Viewer3dModel::forgetClouds()
{
    m_clouds.clear();
    for (QFutureWatcher<Cloud>* reader : std::as_const(m_loading)) {
        reader->disconnect(this);
        reader->deleteLater();
    }
    m_loading.clear();
    reportLoading();
}

// Emits only when the answer flips, so it can be called after any change of m_loading: three
// clouds started together give one signal, and the last one's arrival another. The new state is
// stored before the signal, so a listener that starts a further load does not make it repeat
// itself.
void Viewer3dModel::reportLoading()
{
    if (m_reportedLoading == isLoading())
        return;
    m_reportedLoading = isLoading();
    emit loadingChanged();
}

void Viewer3dModel::setMapView(MapViewData* mapView)
{
    // Also runs when the same view is set again, so its signals are not connected twice.
    if (m_mapView)
        disconnect(m_mapView, nullptr, this, nullptr);
    m_mapView = mapView;
    if (mapView) {
        connect(mapView, &MapViewData::showGridChanged, this, &Viewer3dModel::rebuild);
        connect(mapView, &MapViewData::gridSizeChanged, this, &Viewer3dModel::rebuild);
        // Queued, so the rebuild runs from the event loop after the view is gone and not in the
        // middle of its destruction.
        connect(mapView, &QObject::destroyed, this, &Viewer3dModel::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

void Viewer3dModel::setPois(PointOfInterestManager* pois)
{
    m_pois = pois;
}

void Viewer3dModel::setRobot(IRobot* robot)
{
    m_robot = robot;
    // The drone's marker is kept apart from the geometry, so a new robot needs no rebuild.
    updateMarkers();
    emit sceneChanged();
}

void Viewer3dModel::setVisualParameters(VisualParameters* parameters)
{
    m_visualParameters = parameters;
}

void Viewer3dModel::setSceneId(const QString& id)
{
    assign(m_sceneId, id, &Viewer3dModel::sceneIdChanged, false);
}

// Moves the drone, and with it a following camera, to a moment of the log. Nothing is rebuilt: the
// camera, the markers and the time limit of the Detected shading are put into each frame by
// frame(). followDrone() emits no sceneChanged, which therefore comes once, at the end.
void Viewer3dModel::setRobotLogTime(const Time& time)
{
    m_robotLogTime = time;
    followDrone();
    updateMarkers();
    emit sceneChanged();
}

void Viewer3dModel::setSelectionModel(SelectionDataModel* selection)
{
    m_selection = selection;
    // A newly set selection model gets the current measurement at once instead of at the next
    // picked point.
    reportMeasure();
}

// --- geometry ----------------------------------------------------------------

void Viewer3dModel::updateBounds()
{
    // The bounds cover all clouds read and all trajectories, including inactive ones and points
    // cut off. So the cut-off heights, which are percentages of these bounds, stay put when a map
    // is switched off or the slice is moved.
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D low(inf, inf, inf);
    QVector3D high(-inf, -inf, -inf);
    auto take = [&](const QVector3D& v) {
        low = QVector3D(qMin(low.x(), v.x()), qMin(low.y(), v.y()), qMin(low.z(), v.z()));
        high = QVector3D(qMax(high.x(), v.x()), qMax(high.y(), v.y()), qMax(high.z(), v.z()));
    };
    // The corners found while reading stand for a cloud's points, so a rebuild need not go through
    // them all for the bounds.
    for (const Cloud& cloud : std::as_const(m_clouds)) {
        if (cloud.pointCount() > 0) {
            take(cloud.low);
            take(cloud.high);
        }
    }
    if (m_maps) {
        for (const MapData* map : m_maps->maps())
            for (const TrajectoryData* trajectory : map->trajectories())
                for (const TrajectoryPoint& point : trajectory->points())
                    take(point.v());
    }
    // Nothing was taken: both corners become the origin. Elsewhere equal corners mean that there
    // is no scene to fit the camera to or to draw a grid under.
    if (low.x() > high.x()) {
        low = QVector3D();
        high = QVector3D();
    }
    m_boundsMin = low;
    m_boundsMax = high;
}

// Turns a percentage of the bounds' height into metres: from -2 to 18, 25 percent is -2 * 0.75 +
// 18 * 0.25 = 3. The weighted sum yields exactly the bounds at 0 and 100 percent; a rounding error
// there could cut off the lowest or highest point.
double Viewer3dModel::heightAt(double percent) const
{
    const double f = percent / 100.0;
    return double(m_boundsMin.z()) * (1.0 - f) + double(m_boundsMax.z()) * f;
}

// The inverse of heightAt(), not limited to 0 to 100: with bounds from -2 to 18, a height of 23
// gives 125. Bounds without height would divide by zero, so there a height up to the scene's gives
// 0 and one above it 100.
double Viewer3dModel::percentAt(double metres) const
{
    const double span = double(m_boundsMax.z()) - double(m_boundsMin.z());
    if (span <= 0.0)
        return metres <= double(m_boundsMin.z()) ? 0.0 : 100.0;
    return (metres - double(m_boundsMin.z())) / span * 100.0;
}

// Builds the whole scene anew from the maps, cut-offs, settings and measurements. The bounds come
// first since the cut-off heights depend on them, and the signals last, when geometry and markers
// fit together. The geometry is never changed once stored, so a frame that still holds the
// previous one can go on using it.
void Viewer3dModel::rebuild()
{
    const QVector3D oldMin = m_boundsMin;
    const QVector3D oldMax = m_boundsMax;
    updateBounds();
    const bool boundsChanged = oldMin != m_boundsMin || oldMax != m_boundsMax;

    auto geometry = std::make_shared<SceneGeometry>();
    geometry->generation = nextGeneration++;
    const double zLow = cutoffHeightMin();
    const double zHigh = cutoffHeightMax();
    // Tests a point against the time and height cut-offs, with the limits themselves included.
    auto shown = [&](const QVector3D& v, double t) {
        return !(m_cutoffTimeMin > t || t > m_cutoffTimeMax || zLow > double(v.z()) || double(v.z()) > zHigh);
    };
    // Draws every stride-th point: quality 50 gives 2, 30 gives 3 and 1 gives 100. Because of the
    // rounding, 67 and above give 1, which shows all points.
    const int stride = m_detailLevels ? qMax(1, qRound(100.0 / qMax(1, m_quality))) : 1;
    const float scale = float(m_pointSizeScale) / 100.0f;
    // What the frames' colours and shading need of each point beside its
    // position and colour.
    const SceneFrame settings = frame();
    // Only the values in use are handed over, which saves memory for large clouds. This is why a
    // change of colour or shading type has to rebuild.
    const bool withIntensities = settings.coloring == PointColoring::Intensity;
    const bool withTimes = settings.coloring == PointColoring::Time || settings.shading == PointShading::Detected;
    const float inf = std::numeric_limits<float>::infinity();
    m_intensitySpan = {inf, -inf};
    m_timeSpan = {inf, -inf};
    if (m_maps) {
        for (const MapData* map : m_maps->maps()) {
            if (!map->isActive())
                continue;
            for (const PointCloudData* cloudData : map->pointClouds()) {
                const auto found = m_clouds.constFind(cloudData);
                // A cloud still being read is not in m_clouds and is passed over until takeCloud()
                // rebuilds.
                if (!cloudData->isActive() || found == m_clouds.constEnd())
                    continue;
                SceneGeometry::Cloud cloud;
                cloud.pointSize = cloudData->pointSize() * scale;
                const Cloud& source = found.value();
                if (source.pointCount() > 0) {
                    // Taken over the whole cloud and not only the points shown, so the colours of
                    // the remaining points do not shift while a cut-off is moved.
                    widen(m_intensitySpan, source.intensityLow, source.intensityHigh);
                    widen(m_timeSpan, source.timeLow, source.timeHigh);
                }
                cloud.intensity = source.intensityLow;
                cloud.time = source.timeLow;
                // A cloud's points lie between its two corners, in height as in time, so when both
                // corners pass the test all points do. A cloud without points has infinite limits
                // and fails it, ending up as an empty copy below.
                const bool everyPointShown = stride == 1 && shown(source.low, double(source.timeLow))
                    && shown(source.high, double(source.timeHigh));
                if (everyPointShown) {
                    // Shares the cloud's buffer instead of copying it, so an uncut scene holds its
                    // points in memory once.
                    cloud.points = source.points;
                    if (withIntensities)
                        cloud.intensities = source.intensities;
                    if (withTimes)
                        cloud.times = source.times;
                } else {
                    const std::vector<CloudPoint>& from = *source.points;
                    // Enough for the points the stride reaches: 10 points at stride 3 are those at
                    // 0, 3, 6 and 9, which is 10 / 3 + 1 = 4.
                    const size_t room = from.size() / size_t(stride) + 1;
                    auto points = std::make_shared<std::vector<CloudPoint>>();
                    points->reserve(room);
                    // The points' values go along with them.
                    auto intensities = valuesShown(withIntensities, source.intensities, room);
                    auto times = valuesShown(withTimes, source.times, room);
                    // The stride counts the cloud's points, not those that pass the cut-offs. A
                    // point that belongs to the thinned cloud therefore stays in it while the
                    // slice moves.
                    for (size_t i = 0; i < from.size(); i += size_t(stride)) {
                        const CloudPoint& point = from[i];
                        if (!shown(QVector3D(point.x, point.y, point.z), double(source.timeOf(i))))
                            continue;
                        points->push_back(point);
                        // Pushed together with the point, so an index means the same point in all
                        // three buffers.
                        if (intensities)
                            intensities->push_back((*source.intensities)[i]);
                        if (times)
                            times->push_back((*source.times)[i]);
                    }
                    cloud.points = std::move(points);
                    cloud.intensities = std::move(intensities);
                    cloud.times = std::move(times);
                }
                geometry->clouds.push_back(std::move(cloud));
            }
            for (const TrajectoryData* trajectory : map->trajectories()) {
                if (!trajectory->isActive())
                    continue;
                SceneGeometry::Line line;
                line.color = trajectory->pointColor();
                for (const TrajectoryPoint& point : trajectory->points()) {
                    if (shown(point.v(), point.timeStamp().value(sec)))
                        line.xyz.insert(line.xyz.end(), {point.v().x(), point.v().y(), point.v().z()});
                }
                geometry->lines.push_back(std::move(line));
            }
        }
    }
    if (m_mapView && m_mapView->showGrid() && m_mapView->gridSize() > 0 && m_boundsMin != m_boundsMax) {
        const float step = float(m_mapView->gridSize());
        // The grid reaches outward to whole steps: bounds from -3 to 12 with a step of 5 give
        // lines from -5 to 15. It lies at the lowest height of the scene.
        const float x0 = std::floor(m_boundsMin.x() / step) * step;
        const float x1 = std::ceil(m_boundsMax.x() / step) * step;
        const float y0 = std::floor(m_boundsMin.y() / step) * step;
        const float y1 = std::ceil(m_boundsMax.y() / step) * step;
        const float z = m_boundsMin.z();
        const QColor gridColor(90, 96, 110);
        // Adding up floats may land slightly past x1; the half step of slack still draws the last
        // line without adding another.
        for (float x = x0; x <= x1 + step / 2; x += step)
            geometry->lines.push_back({{x, y0, z, x, y1, z}, gridColor});
        for (float y = y0; y <= y1 + step / 2; y += step)
            geometry->lines.push_back({{x0, y, z, x1, y, z}, gridColor});
    }
    auto addMeasure = [&](const QVector<QVector3D>& points, bool closed) {
        SceneGeometry::Line line;
        line.color = measureColor();
        for (const QVector3D& v : points)
            line.xyz.insert(line.xyz.end(), {v.x(), v.y(), v.z()});
        // Repeats the first point to close the polygon. Two points already form the only line they
        // can, so this starts at three.
        if (closed && points.size() > 2)
            line.xyz.insert(line.xyz.end(), {points[0].x(), points[0].y(), points[0].z()});
        geometry->lines.push_back(std::move(line));
    };
    for (const QVector<QVector3D>& saved : m_savedMeasures)
        addMeasure(saved, saved.size() > 2);
    addMeasure(m_measure, m_measurementMode == AreaMeasurement);
    m_geometry = geometry;
    updateMarkers();

    if (boundsChanged) {
        // While clouds are loading, m_cameraFitted stays false and each change of the bounds
        // frames the scene again.
        if (!m_cameraFitted && m_boundsMin != m_boundsMax) {
            // Framed again as the clouds arrive, then left to the user.
            m_cameraFitted = !isLoading();
            setCameraTop();
        }
        // The slice is stored in percent, so new bounds change its heights in metres although no
        // setter was called.
        emit cutoffHeightChanged();
    }
    emit sceneChanged();
}

// Places a marker at the drone's position when it is to be shown, a robot is set and a trajectory
// gives a pose. The pose comes from the trajectory at the log time, not from the robot.
void Viewer3dModel::updateMarkers()
{
    QVector3D drone;
    QQuaternion orientation;
    if (m_showDrone && m_robot && dronePose(drone, orientation))
        m_markers = {drone.x(), drone.y(), drone.z()};
    else
        m_markers.clear();
}

// Counts the points left after the cut-offs and the thinning, wherever the camera looks.
int Viewer3dModel::visiblePointCount() const
{
    size_t count = 0;
    for (const SceneGeometry::Cloud& cloud : m_geometry->clouds)
        count += cloud.pointCount();
    return int(count);
}

// --- cut-offs and display settings --------------------------------------------

void Viewer3dModel::setCutoffTimeMinSec(double seconds)
{
    assign(m_cutoffTimeMin, seconds, &Viewer3dModel::cutoffTimeChanged, true);
}

void Viewer3dModel::setCutoffTimeMaxSec(double seconds)
{
    assign(m_cutoffTimeMax, seconds, &Viewer3dModel::cutoffTimeChanged, true);
}

double Viewer3dModel::cutoffHeightMin() const
{
    return heightAt(m_heightPercentMin);
}

double Viewer3dModel::cutoffHeightMax() const
{
    return heightAt(m_heightPercentMax);
}

void Viewer3dModel::setCutoffHeightMin(double metres)
{
    // Kept as a percentage, so the height moves with the bounds: 5 m in a scene from 0 to 10 is
    // stored as 50 percent and becomes 10 m when a new cloud raises the top to 20.
    setCutoffHeightPercentMin(percentAt(metres));
}

void Viewer3dModel::setCutoffHeightMax(double metres)
{
    setCutoffHeightPercentMax(percentAt(metres));
}

void Viewer3dModel::setCutoffHeightPercentMin(double percent)
{
    assign(m_heightPercentMin, percent, &Viewer3dModel::cutoffHeightChanged, true);
}

void Viewer3dModel::setCutoffHeightPercentMax(double percent)
{
    assign(m_heightPercentMax, percent, &Viewer3dModel::cutoffHeightChanged, true);
}

QString Viewer3dModel::cutoffHeightMinText() const
{
    return SelectionValue::textOf(cutoffHeightMin(), 1) + QLatin1Char(' ') + SelectionValue::unitOf(1);
}

QString Viewer3dModel::cutoffHeightMaxText() const
{
    return SelectionValue::textOf(cutoffHeightMax(), 1) + QLatin1Char(' ') + SelectionValue::unitOf(1);
}

void Viewer3dModel::setManualFlightAlign(bool align)
{
    assign(m_manualFlightAlign, align, &Viewer3dModel::manualFlightAlignChanged, false);
}

void Viewer3dModel::setShadingType(int type)
{
    assign(m_shadingType, type, &Viewer3dModel::shadingTypeChanged, true);
}

void Viewer3dModel::setColorType(int type)
{
    assign(m_colorType, type, &Viewer3dModel::colorTypeChanged, true);
}

void Viewer3dModel::setPointSizeScalePercent(int percent)
{
    assign(m_pointSizeScale, percent, &Viewer3dModel::pointSizeScalePercentChanged, true);
}

void Viewer3dModel::setSeeThroughPoints(bool seeThrough)
{
    // Applied by frame() when drawing, so the scene is only drawn again and not rebuilt.
    assign(m_seeThrough, seeThrough, &Viewer3dModel::seeThroughPointsChanged, false);
    emit sceneChanged();
}

void Viewer3dModel::setShowPois(bool show)
{
    assign(m_showPois, show, &Viewer3dModel::showPoisChanged, false);
}

void Viewer3dModel::setShowDrone(bool show)
{
    if (show == m_showDrone)
        return;
    m_showDrone = show;
    updateMarkers();
    emit sceneChanged();
    emit showDroneChanged();
}

void Viewer3dModel::setDetailLevelsChecked(bool checked)
{
    assign(m_detailLevels, checked, &Viewer3dModel::detailLevelsCheckedChanged, true);
}

void Viewer3dModel::setPointCloudQualityPercent(int percent)
{
    // Limited before the comparison, so 250 counts as 100 and changes nothing if that is already
    // set.
    assign(m_quality, qBound(1, percent, 100), &Viewer3dModel::pointCloudQualityPercentChanged, true);
}

// --- camera ------------------------------------------------------------------

void Viewer3dModel::fitCamera(const QVector3D& direction, const QVector3D& up)
{
    // Frames the sphere around the bounds: `direction` is the way the camera looks, and `up` must
    // not be parallel to it.
    const QVector3D center = (m_boundsMin + m_boundsMax) / 2.0f;
    // Half the bounds' diagonal, but at least 1, so that a single point or an empty scene still
    // leaves the eye at a distance from its focal point.
    const float radius = qMax(1.0f, (m_boundsMax - m_boundsMin).length() / 2.0f);
    // At radius / sin(half the angle) the sphere just touches the edges of the view; a tenth is
    // added as a margin. A radius of 10 gives 10 / 0.383 * 1.1, about 28.7.
    const float distance = radius / std::sin(qDegreesToRadians(FieldOfViewDeg / 2.0f)) * 1.1f;
    m_camera.center = center;
    m_camera.eye = center - direction.normalized() * distance;
    m_camera.up = up;
    // The sphere's diameter with the same margin of a tenth.
    m_orthographicHeight = radius * 2.2f;
    emit cameraChanged();
    emit sceneChanged();
}

void Viewer3dModel::setCameraTop()
{
    // Looks straight down, so the z axis cannot serve as up and y takes its place.
    fitCamera(QVector3D(0, 0, -1), QVector3D(0, 1, 0));
}

void Viewer3dModel::setCameraFront()
{
    fitCamera(QVector3D(-1, 0, 0), QVector3D(0, 0, 1));
}

void Viewer3dModel::setCameraSide()
{
    fitCamera(QVector3D(0, 1, 0), QVector3D(0, 0, 1));
}

void Viewer3dModel::setCameraOrthographic(bool orthographic)
{
    if (m_orthographic == orthographic)
        return;
    m_orthographic = orthographic;
    // The height that the perspective view covers at the focal point, so things there keep their
    // size when the projection switches: a distance of 10 gives 10 * 2 * 0.414, about 8.3.
    m_orthographicHeight = qMax(1.0f, (m_camera.eye - m_camera.center).length()
                                          * 2.0f * std::tan(qDegreesToRadians(FieldOfViewDeg / 2.0f)));
    emit cameraChanged();
    emit sceneChanged();
}

void Viewer3dModel::setCameraMode(int mode)
{
    if (mode == m_cameraMode)
        return;
    m_cameraMode = mode;
    followDrone();
    emit cameraModeChanged();
}

// Gives the pose nearest to the log time on the first trajectory that has points, in the order of
// the maps, active or not. When it returns false the arguments are left as they were.
bool Viewer3dModel::dronePose(QVector3D& position, QQuaternion& orientation) const
{
    if (!m_maps || !m_robotLogTime.isValid())
        return false;
    for (const MapData* map : m_maps->maps()) {
        for (const TrajectoryData* trajectory : map->trajectories()) {
            if (trajectory->points().isEmpty())
                continue;
            const TrajectoryPoint pose = trajectory->points().valueAt(m_robotLogTime, TimeVector<TrajectoryPoint>::Nearest);
            position = pose.v();
            orientation = pose.q();
            return true;
        }
    }
    return false;
}

// Mode 0 leaves the camera alone. Mode 1 moves it along with the drone, keeping the user's angle
// and distance; other modes look out from the drone along its own x axis, with its z axis as up.
// Emits cameraChanged only.
void Viewer3dModel::followDrone()
{
    QVector3D position;
    QQuaternion orientation;
    if (m_cameraMode == 0 || !dronePose(position, orientation))
        return;
    if (m_cameraMode == 1) {
        const QVector3D offset = m_camera.eye - m_camera.center;
        m_camera.center = position;
        m_camera.eye = position + offset;
    } else {
        m_camera.eye = position;
        m_camera.center = position + orientation.rotatedVector(QVector3D(1, 0, 0));
        m_camera.up = orientation.rotatedVector(QVector3D(0, 0, 1));
    }
    emit cameraChanged();
}

QMatrix4x4 Viewer3dModel::viewMatrix() const
{
    QMatrix4x4 view;
    view.lookAt(m_camera.eye, m_camera.center, m_camera.up);
    return view;
}

// Collects what the renderer needs for one picture. It reads the model without changing it, and
// the geometry is shared, not copied.
SceneFrame Viewer3dModel::frame() const
{
    SceneFrame frame;
    frame.geometry = m_geometry;
    frame.view = viewMatrix();
    frame.orthographic = m_orthographic;
    frame.fieldOfViewDeg = FieldOfViewDeg;
    frame.orthographicHeight = m_orthographicHeight;
    const float radius = qMax(1.0f, (m_boundsMax - m_boundsMin).length() / 2.0f);
    const float distance = (m_camera.eye - (m_boundsMin + m_boundsMax) / 2.0f).length();
    // Reaches past the far side of the bounds from wherever the eye is. The near plane is kept at
    // a ten-thousandth of it, so the depth buffer keeps its precision, but not below 0.01: radius
    // 10 seen from 30 away gives far 70 and near 0.01.
    frame.farPlane = distance + radius * 4.0f;
    frame.nearPlane = qMax(0.01f, frame.farPlane / 10000.0f);
    // The types arrive as plain integers; one outside the enumeration falls back to Pixels here
    // and to Own below.
    frame.shading = m_shadingType >= 0 && m_shadingType <= int(PointShading::Detected) ? PointShading(m_shadingType)
                                                                                      : PointShading::Pixels;
    frame.coloring = m_colorType >= 0 && m_colorType <= int(PointColoring::Time) ? PointColoring(m_colorType)
                                                                                  : PointColoring::Own;
    std::pair<float, float> ramp{0.0f, 0.0f};
    switch (frame.coloring) {
    case PointColoring::Own:
        break;
    case PointColoring::Distance: {
        // From the nearest point of the scene's bounds to its farthest corner.
        const QVector3D& eye = m_camera.eye;
        // Clamping the eye to the bounds on each axis gives their nearest point, and from inside
        // the eye itself, at distance 0. The farthest corner takes the farther side on each axis:
        // with x from 0 to 10 and the eye at 12, the nearest x is 10 and the farthest 0.
        const QVector3D nearest(qBound(m_boundsMin.x(), eye.x(), m_boundsMax.x()),
                                qBound(m_boundsMin.y(), eye.y(), m_boundsMax.y()),
                                qBound(m_boundsMin.z(), eye.z(), m_boundsMax.z()));
        const QVector3D farthest(
            std::abs(eye.x() - m_boundsMin.x()) > std::abs(eye.x() - m_boundsMax.x()) ? m_boundsMin.x() : m_boundsMax.x(),
            std::abs(eye.y() - m_boundsMin.y()) > std::abs(eye.y() - m_boundsMax.y()) ? m_boundsMin.y() : m_boundsMax.y(),
            std::abs(eye.z() - m_boundsMin.z()) > std::abs(eye.z() - m_boundsMax.z()) ? m_boundsMin.z() : m_boundsMax.z());
        ramp = {(eye - nearest).length(), (eye - farthest).length()};
        break;
    }
    case PointColoring::Elevation:
        ramp = {m_boundsMin.z(), m_boundsMax.z()};
        break;
    case PointColoring::Intensity:
        // Gathered by the last rebuild. Without any points it is still infinity to -infinity,
        // which the check after the switch turns into 0 to 0.
        ramp = m_intensitySpan;
        break;
    case PointColoring::Time:
        ramp = m_timeSpan;
        break;
    }
    // No values: one colour.
    if (!(ramp.first <= ramp.second))
        ramp = {0.0f, 0.0f};
    frame.rampLow = ramp.first;
    frame.rampHigh = ramp.second;
    if (frame.shading == PointShading::Detected) {
        // Without a log time, nothing is being detected.
        frame.detectedUntil = m_robotLogTime.isValid() ? float(m_robotLogTime.value(sec))
                                                       : std::numeric_limits<float>::lowest();
    }
    frame.seeThrough = m_seeThrough;
    frame.markers = m_markers;
    return frame;
}

QMatrix4x4 Viewer3dModel::projectionMatrix(const QSize& size) const
{
    // Goes through frame(), so picking and projecting use the very projection that the renderer
    // draws with.
    return frame().projection(size);
}

// Gives the pixel at which a point of the scene appears, or a null point when it lies behind the
// eye.
QPointF Viewer3dModel::projectToPixel(const QVector3D& world, const QSize& size) const
{
    const QVector4D clip = projectionMatrix(size) * viewMatrix() * QVector4D(world, 1.0f);
    if (clip.w() <= 0.0f)
        return QPointF();
    const float x = (clip.x() / clip.w() + 1.0f) / 2.0f * float(size.width());
    // Pixels count downward while clip space points up, hence the flip: in a view of 800 by 600,
    // (0.5, 0.5) falls on pixel (600, 150).
    const float y = (1.0f - clip.y() / clip.w()) / 2.0f * float(size.height());
    return QPointF(x, y);
}

void Viewer3dModel::panCamera(const QPointF& deltaPixels, const QSize& size)
{
    const QVector3D forward = (m_camera.center - m_camera.eye).normalized();
    const QVector3D right = QVector3D::crossProduct(forward, m_camera.up).normalized();
    const QVector3D up = QVector3D::crossProduct(right, forward);
    // World units per pixel at the focal point's distance, so that what lies there stays under the
    // pointer while dragged. An orthographic height of 60 over 600 pixels gives 0.1, and a drag of
    // 50 pixels moves the camera by 5.
    const float worldPerPixel = (m_orthographic ? m_orthographicHeight
                                                : (m_camera.center - m_camera.eye).length() * 2.0f
                                                      * std::tan(qDegreesToRadians(FieldOfViewDeg / 2.0f)))
        / float(qMax(1, size.height()));
    // The camera moves against the drag so that the scene follows it. Eye and centre shift alike,
    // which keeps the angle and the distance.
    const QVector3D shift = (-right * float(deltaPixels.x()) + up * float(deltaPixels.y())) * worldPerPixel;
    m_camera.eye += shift;
    m_camera.center += shift;
    emit cameraChanged();
    emit sceneChanged();
}

void Viewer3dModel::orbitCamera(const QPointF& deltaPixels, bool aroundFocalPoint)
{
    const QVector3D forward = (m_camera.center - m_camera.eye).normalized();
    const QVector3D right = QVector3D::crossProduct(forward, m_camera.up).normalized();
    // Each pixel turns by 0.3 degrees. The product tilts about the camera's right axis first and
    // then turns about the world's z axis, which keeps the horizon level.
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), -float(deltaPixels.x()) * 0.3f)
        * QQuaternion::fromAxisAndAngle(right, -float(deltaPixels.y()) * 0.3f);
    if (aroundFocalPoint)
        m_camera.eye = m_camera.center + turn.rotatedVector(m_camera.eye - m_camera.center);
    else
        m_camera.center = m_camera.eye + turn.rotatedVector(m_camera.center - m_camera.eye);
    // The up vector turns along, so it keeps its angle to the line of sight and cannot become
    // parallel to it, even when looking straight down.
    m_camera.up = turn.rotatedVector(m_camera.up);
    emit cameraChanged();
    emit sceneChanged();
}

void Viewer3dModel::moveCamera(float forward, float right)
{
    const QVector3D ahead = (m_camera.center - m_camera.eye).normalized();
    const QVector3D side = QVector3D::crossProduct(ahead, m_camera.up).normalized();
    // The step follows the size of the scene, a fiftieth of its diagonal: 2 units for a diagonal
    // of 100, and at least 0.1.
    const float step = qMax(0.1f, (m_boundsMax - m_boundsMin).length() / 50.0f);
    const QVector3D shift = (ahead * forward + side * right) * step;
    m_camera.eye += shift;
    m_camera.center += shift;
    emit cameraChanged();
    emit sceneChanged();
}

void Viewer3dModel::dolly(float steps)
{
    const QVector3D offset = m_camera.eye - m_camera.center;
    // Each step leaves nine tenths of the distance, so two steps give 0.81 and the eye nears the
    // focal point without passing it; negative steps move away.
    const float factor = std::pow(0.9f, steps);
    m_camera.eye = m_camera.center + offset * factor;
    // In an orthographic view the distance does not alter the size of things, so the visible
    // height is scaled as well.
    m_orthographicHeight *= factor;
    emit cameraChanged();
    emit sceneChanged();
}

// --- measurements ------------------------------------------------------------

void Viewer3dModel::setMeasurementMode(int mode)
{
    if (mode == m_measurementMode)
        return;
    // Set before reportMeasure(), which depends on the mode. The unsaved points are dropped, while
    // saved measurements stay in the scene.
    m_measurementMode = mode;
    m_measure.clear();
    reportMeasure();
    rebuild();
    emit measurementModeChanged();
}

// Switching off ends the mode only if it is the active one, so an unticked distance button does
// not stop an area measurement.
void Viewer3dModel::setDistanceMeasurementMode(bool on)
{
    if (on)
        setMeasurementMode(DistanceMeasurement);
    else if (m_measurementMode == DistanceMeasurement)
        setMeasurementMode(NoMeasurement);
}

void Viewer3dModel::setAreaMeasurementMode(bool on)
{
    if (on)
        setMeasurementMode(AreaMeasurement);
    else if (m_measurementMode == AreaMeasurement)
        setMeasurementMode(NoMeasurement);
}

void Viewer3dModel::saveMeasure()
{
    if (m_measure.isEmpty())
        return;
    m_savedMeasures.append(m_measure);
    m_measure.clear();
    rebuild();
}

void Viewer3dModel::resetMeasures()
{
    m_measure.clear();
    m_savedMeasures.clear();
    reportMeasure();
    rebuild();
}

void Viewer3dModel::reportMeasure()
{
    // Outside the two measuring modes an empty list is reported, which sets the readout back to 0.
    if (m_selection)
        m_selection->setSelectedPoints(m_measurementMode == AreaMeasurement || m_measurementMode == DistanceMeasurement
                                           ? m_measure
                                           : QVector<QVector3D>());
}

// While measuring, adds the shown cloud point nearest to the click; otherwise finds the nearest
// trajectory point and asks for its time. Nearness is judged on the screen, in squared pixels, and
// false means that nothing lay within the pick radius.
bool Viewer3dModel::selectPoint(const QPointF& pixel, const QSize& size)
{
    const QMatrix4x4 mvp = projectionMatrix(size) * viewMatrix();
    float best = PickRadiusPixels * PickRadiusPixels;
    auto distanceTo = [&](float x, float y, float z) {
        const QVector4D clip = mvp * QVector4D(x, y, z, 1.0f);
        // A point behind the eye would project to a mirrored place on the screen; an infinite
        // distance rules it out.
        if (clip.w() <= 0.0f)
            return std::numeric_limits<float>::infinity();
        const float px = (clip.x() / clip.w() + 1.0f) / 2.0f * float(size.width()) - float(pixel.x());
        const float py = (1.0f - clip.y() / clip.w()) / 2.0f * float(size.height()) - float(pixel.y());
        return px * px + py * py;
    };
    if (m_measurementMode != NoMeasurement) {
        bool found = false;
        QVector3D picked;
        for (const SceneGeometry::Cloud& cloud : m_geometry->clouds) {
            for (const CloudPoint& point : *cloud.points) {
                const float d = distanceTo(point.x, point.y, point.z);
                // The limit tightens with each hit: after a point 8 pixels away it is 64, and one
                // 9 pixels away, at 81, no longer counts. Of equally near points the last one
                // wins.
                if (d <= best) {
                    best = d;
                    picked = QVector3D(point.x, point.y, point.z);
                    found = true;
                }
            }
        }
        if (!found)
            return false;
        m_measure.append(picked);
        reportMeasure();
        // Replaces the geometry searched above, which is why the picked point was copied out of
        // it.
        rebuild();
        return true;
    }
    if (!m_maps)
        return false;
    bool found = false;
    Time time;
    for (const MapData* map : m_maps->maps()) {
        for (const TrajectoryData* trajectory : map->trajectories()) {
            for (const TrajectoryPoint& point : trajectory->points()) {
                const float d = distanceTo(point.v().x(), point.v().y(), point.v().z());
                if (d <= best) {
                    best = d;
                    time = point.timeStamp();
                    found = true;
                }
            }
        }
    }
    // The time is only requested; the camera and markers move when setRobotLogTime() is called.
    if (found)
        emit requestSetCurrentTime(time);
    return found;
}

// --- drawing into images -------------------------------------------------------

void Viewer3dModel::setViewportSize(const QSize& size)
{
    // An empty size is ignored, so screenshot() keeps the last usable one.
    if (!size.isEmpty())
        m_viewportSize = size;
}

QImage Viewer3dModel::renderImage(const QSize& size)
{
    if (size.isEmpty())
        return QImage();
    // Blocks until the pending clouds are read, so the image does not lack those still loading.
    finishLoading();
    if (!m_offscreen) {
        auto target = std::make_unique<OffscreenTarget>();
        target->surface.create();
        // The target is stored only after this succeeds, so after a failure the next call tries
        // again from the start.
        if (!target->context.create() || !target->context.makeCurrent(&target->surface)) {
            qCWarning(viewerLog) << "No OpenGL context for drawing the 3D view into an image";
            return QImage();
        }
        target->renderer = std::make_unique<SceneRenderer>();
        m_offscreen = std::move(target);
    } else if (!m_offscreen->context.makeCurrent(&m_offscreen->surface)) {
        qCWarning(viewerLog) << "The 3D view's OpenGL context cannot be made current";
        return QImage();
    }
    // The framebuffer is reused as long as the size stays the same.
    if (!m_offscreen->fbo || m_offscreen->fbo->size() != size) {
        m_offscreen->fbo = std::make_unique<QOpenGLFramebufferObject>(
            size, QOpenGLFramebufferObject::CombinedDepthStencil);
    }
    m_offscreen->fbo->bind();
    const bool drawn = m_offscreen->renderer->render(frame(), size);
    QImage image = drawn ? m_offscreen->fbo->toImage(false) : QImage();
    m_offscreen->fbo->release();
    m_offscreen->context.doneCurrent();
    // Drops the alpha channel, so the image is opaque. A null image from a failed drawing stays
    // null, and writeImage() reports it.
    return image.convertToFormat(QImage::Format_RGB32);
}

bool Viewer3dModel::writeImage(const QImage& image, const QString& path)
{
    if (image.isNull()) {
        qCWarning(viewerLog) << "Nothing drawn for" << path;
        return false;
    }
    WholeFileWriter file(path);
    // The order matters: commit() is reached only once the file is open and the whole image
    // encoded.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qCWarning(viewerLog).noquote().nospace() << "Could not write " << path << ": "
                                                 << (file.failed() ? file.errorString() : QStringLiteral("not encoded"));
        return false;
    }
    return true;
}

bool Viewer3dModel::screenshot(const QString& path)
{
    // Announced through screenshotFinished only when the file was written; thumbnails are written
    // without that signal.
    if (!writeImage(renderImage(m_viewportSize), path))
        return false;
    emit screenshotFinished(path);
    return true;
}

bool Viewer3dModel::screenshotThumbnail(const QString& fileName, int width, int height)
{
    if (width <= 0 || height <= 0) {
        qCWarning(viewerLog) << "No thumbnail of size" << width << "x" << height;
        return false;
    }
    return writeImage(renderImage(QSize(width, height)), fileName);
}

} // namespace korv
