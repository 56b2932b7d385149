/*
 * Exercises the elements of a map, point clouds and trajectories, and the map that holds them:
 * identity, change signals, adding, removing, copying and the use of element pointers as signal
 * arguments. Tests that need files use a fixture that writes one small trajectory and one small
 * point cloud into a temporary directory and builds elements pointing at them. Signals are
 * observed in two ways: spies count emissions of one signal, while a recorder collects names
 * across several signals so that their relative order can be compared. Removal asked of an element
 * itself is deferred, so those tests run the event loop before they look at the outcome.
 */
#include "SceneTestFiles.h"

#include <scenedata/MapData.h>

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::MapData;
using korv::MapElementData;
using korv::PointCloudData;
using korv::Time;
using korv::TrajectoryData;

namespace {

/// Files of a map: one trajectory of two samples and one point cloud.
class MapFiles : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for every test, so each test gets its own directory and
    // files and may add to them freely.
    void SetUp() override
    {
        // The leading line is a comment for the reader; the two data lines carry the times 1 and
        // 2, which is why tests expect two points after loading.
        trajFile = scenetest::writeFile(dir, "traj.txt", "# header\n1 0 0 0 0 0 0 1\n2 1 0 0 0 0 0 1\n");
        pcFile = scenetest::writeFile(dir, "cloud.pcd", "DATA ascii\n1 2 3 0\n");
    }

    // Without a parent the caller owns the result and has to delete it; with the map as parent the
    // map does. An empty file name selects the fixture's valid file, so a test passes a path only
    // when it wants a missing one. The offset of 0.5 s, the yellow colour and the camera type are
    // what the copy test later looks for.
    TrajectoryData* trajectory(const QString& id, QObject* parent = nullptr, const QString& file = QString())
    {
        return new TrajectoryData(id, "traj " + id, file.isEmpty() ? trajFile : file, true, QMatrix4x4(),
                                  TrajectoryData::DefaultPointSize, Qt::yellow, TrajectoryData::MaplabRotationCamera,
                                  TrajectoryData::MaplabRotationPoints, Time(0.5, korv::sec, true),
                                  TrajectoryData::CameraPosition, parent);
    }

    // Ownership and the empty file name work as in trajectory(). The default point size matters to
    // the setter test, which sets the same value again and expects silence.
    PointCloudData* cloud(const QString& id, QObject* parent = nullptr, const QString& file = QString())
    {
        return new PointCloudData(id, "cloud " + id, file.isEmpty() ? pcFile : file, true, QMatrix4x4(),
                                  PointCloudData::DefaultPointSize, parent);
    }

    QTemporaryDir dir;
    QString trajFile;
    QString pcFile;
};

/// Records the order in which a map's signals arrive.
class SignalOrder
{
public:
    // A connection to a lambda without a receiver object is direct, so a name is appended during
    // the emission itself and the list shows the true order of signals, with no event loop needed.
    explicit SignalOrder(MapData* map)
    {
        QObject::connect(map, &MapData::pointCloudAdded, [this] { names << "pointCloudAdded"; });
        QObject::connect(map, &MapData::pointCloudRemoved, [this] { names << "pointCloudRemoved"; });
        QObject::connect(map, &MapData::trajectoryAdded, [this] { names << "trajectoryAdded"; });
        QObject::connect(map, &MapData::trajectoryRemoved, [this] { names << "trajectoryRemoved"; });
        QObject::connect(map, &MapElementData::modified, [this] { names << "modified"; });
    }
    QStringList names;
};

} // namespace

TEST(MapElement, DefaultElement)
{
    const MapElementData a;
    const MapElementData b;
    EXPECT_EQ(a.name(), "Root");
    EXPECT_TRUE(a.isActive());
    EXPECT_TRUE(a.transform().isIdentity());
    // Ids are UUIDs in Qt's braced, lower-case form: 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(a.id())
                    .hasMatch())
        << a.id().toStdString();
    EXPECT_NE(a.id(), b.id());
    EXPECT_TRUE(a != b);
    // Equality rests on the id alone: this element differs from the first in name and active state
    // and still compares equal, by reference and by pointer. A null pointer compares unequal.
    const MapElementData sameId(a.id(), "other", false, QMatrix4x4(), nullptr);
    EXPECT_TRUE(a == sameId);
    EXPECT_TRUE(a == &sameId);
    EXPECT_FALSE(a == static_cast<const MapElementData*>(nullptr));
    EXPECT_STREQ(MapData::staticMetaObject.className(), "korv::MapData");
    EXPECT_STREQ(PointCloudData::staticMetaObject.className(), "korv::PointCloudData");
    EXPECT_STREQ(TrajectoryData::staticMetaObject.className(), "korv::TrajectoryData");
    EXPECT_STREQ(MapElementData::staticMetaObject.className(), "korv::MapElementData");
}

TEST(MapElement, SettersEmitOnlyOnChange)
{
    MapElementData e;
    QSignalSpy modified(&e, &MapElementData::modified);
    QSignalSpy transformChanged(&e, &MapElementData::transformChanged);
    // An element starts active with an identity transform, so these calls change nothing and stay
    // silent. The new name is a real change, yet it takes effect without either signal.
    e.setActive(true);
    e.setName("renamed");
    QMatrix4x4 same;
    e.setTransform(same);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(transformChanged.count(), 0);
    EXPECT_EQ(e.name(), "renamed");

    e.setActive(false);
    EXPECT_EQ(modified.count(), 1);
    QMatrix4x4 moved;
    moved.translate(1, 2, 3);
    e.setTransform(moved);
    EXPECT_EQ(transformChanged.count(), 1);
    // A new transform is announced by transformChanged only; the single modified still counted
    // here came from setActive(false).
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(e.transform(), moved);
}

TEST_F(MapFiles, DisplaySettersEmitModifiedOnlyOnChange)
{
    std::unique_ptr<PointCloudData> c(cloud("c"));
    std::unique_ptr<TrajectoryData> t(trajectory("t"));
    QSignalSpy cloudModified(c.get(), &MapElementData::modified);
    QSignalSpy trajModified(t.get(), &MapElementData::modified);

    // These are the values the elements were built with, so no setter may emit. Yellow is the
    // colour that the fixture's trajectory() passes in.
    c->setPointSize(PointCloudData::DefaultPointSize);
    c->setUniformColor(PointCloudData::DefaultPointColor);
    c->setUseUniformColor(false);
    t->setPointSize(TrajectoryData::DefaultPointSize);
    t->setPointColor(Qt::yellow);
    EXPECT_EQ(cloudModified.count(), 0);
    EXPECT_EQ(trajModified.count(), 0);

    c->setPointSize(3.0f);
    c->setUniformColor(Qt::blue);
    c->setUseUniformColor(true);
    t->setPointSize(4.0);
    t->setPointColor(Qt::cyan);
    // One signal for each value that really changed: three on the cloud, two on the trajectory.
    EXPECT_EQ(cloudModified.count(), 3);
    EXPECT_EQ(trajModified.count(), 2);
    EXPECT_EQ(PointCloudData::DefaultPointColor, QColor(255, 255, 255, 255));
    // Held as RGB: equality of colours also compares how they are held.
    EXPECT_EQ(PointCloudData::DefaultPointColor, PointCloudData::DefaultPointColor.toRgb());
}

TEST_F(MapFiles, UpdateIdEmitsEveryTimeAndTheMapKeepsTheOldKey)
{
    MapData map;
    PointCloudData* c = cloud("c", &map);
    ASSERT_TRUE(map.addPointCloud(c));
    QSignalSpy idChanged(c, &MapElementData::idChanged);
    // Each call draws a fresh id, so there is no unchanged case and two calls give two signals.
    c->updateId();
    const QString newId = c->id();
    c->updateId();
    EXPECT_EQ(idChanged.count(), 2);
    EXPECT_NE(newId, c->id());
    EXPECT_EQ(c->id().size(), 38);
    // The map files an element under the id it had when it was added. After updateId() the old id
    // still finds it and the new one does not, so code that looks elements up must not rely on the
    // element's current id.
    EXPECT_EQ(map.pointClouds().value("c"), c);
    EXPECT_FALSE(map.pointClouds().contains(c->id()));
}

TEST_F(MapFiles, AddingEmitsAddedThenModifiedAndRefusesDuplicates)
{
    MapData map;
    SignalOrder order(&map);
    PointCloudData* c = cloud("same", &map);
    TrajectoryData* t = trajectory("same", &map);
    // Constructing a trajectory does not read its file; it is addTrajectory() that leaves it
    // loaded, as checked after the add.
    EXPECT_FALSE(t->isLoaded());

    EXPECT_TRUE(map.addPointCloud(c));
    EXPECT_TRUE(map.addTrajectory(t)); // a point cloud and a trajectory may share an id
    EXPECT_EQ(order.names, QStringList({"pointCloudAdded", "modified", "trajectoryAdded", "modified"}));
    EXPECT_TRUE(t->isLoaded());
    EXPECT_EQ(t->points().size(), 2);

    order.names.clear();
    EXPECT_FALSE(map.addPointCloud(c));
    // A different object with a taken id is refused just like the same object added twice. The
    // refused cloud is not in the map's table, but it is a QObject child of the map and is deleted
    // with it.
    EXPECT_FALSE(map.addPointCloud(cloud("same", &map)));
    EXPECT_FALSE(map.addTrajectory(t));
    EXPECT_TRUE(order.names.isEmpty());
    EXPECT_EQ(map.pointClouds().size(), 1);
}

TEST_F(MapFiles, MapRelaysModifiedOfBothAndLoadingOfPointCloudsOnly)
{
    MapData map;
    PointCloudData* c = cloud("c", &map);
    TrajectoryData* t = trajectory("t", &map);
    map.addPointCloud(c);
    map.addTrajectory(t);
    // The spies are created after the adds, because each add emits modified by itself and would
    // disturb the counts.
    QSignalSpy modified(&map, &MapElementData::modified);
    QSignalSpy loading(&map, &MapElementData::loadingChanged);

    emit c->modified();
    emit t->modified();
    EXPECT_EQ(modified.count(), 2);
    emit c->loadingChanged(5, 10);
    emit t->loadingChanged(6, 10);
    // Only the cloud's 5 of 10 arrives; the trajectory's 6 of 10 must not show up on the map.
    ASSERT_EQ(loading.count(), 1);
    EXPECT_EQ(loading[0][0].toULongLong(), 5u);
    EXPECT_EQ(loading[0][1].toULongLong(), 10u);
}

TEST_F(MapFiles, RemoveTakesEffectInTheEventLoopAndDeletesOnlyOwnedElements)
{
    MapData map;
    QObject otherOwner;
    QPointer<PointCloudData> owned = cloud("owned", &map);
    // This cloud belongs to another object, so the map may list it but must not delete it on
    // removal.
    QPointer<PointCloudData> foreign = cloud("foreign", &otherOwner);
    QPointer<TrajectoryData> trajectoryOwned = trajectory("t", &map);
    map.addPointCloud(owned);
    map.addPointCloud(foreign);
    map.addTrajectory(trajectoryOwned);
    SignalOrder order(&map);
    QSignalSpy removed(&map, &MapData::pointCloudRemoved);

    owned->remove();
    foreign->remove();
    trajectoryOwned->remove();
    // remove() only schedules the removal: until events are processed the map keeps its elements
    // and emits nothing.
    EXPECT_EQ(map.pointClouds().size(), 2);
    EXPECT_TRUE(order.names.isEmpty());

    QCoreApplication::processEvents();
    EXPECT_TRUE(map.pointClouds().isEmpty());
    EXPECT_TRUE(map.trajectories().isEmpty());
    // The removals run in the order they were requested, each followed by its own modified.
    EXPECT_EQ(order.names, QStringList({"pointCloudRemoved", "modified", "pointCloudRemoved", "modified",
                                        "trajectoryRemoved", "modified"}));
    ASSERT_EQ(removed.count(), 2);
    // A QPointer turns null when its object is destroyed, which separates the two elements owned
    // by the map from the one that lives on.
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(trajectoryOwned.isNull());
    ASSERT_FALSE(foreign.isNull());

    // The survivor no longer reaches the map.
    order.names.clear();
    emit foreign->modified();
    foreign->remove();
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.names.isEmpty());
}

TEST_F(MapFiles, RemovingAnUnknownIdChangesNothing)
{
    MapData map;
    SignalOrder order(&map);
    EXPECT_FALSE(map.removePointCloud("none"));
    EXPECT_FALSE(map.removeTrajectory("none"));
    map.addPointCloud(cloud("c", &map));
    order.names.clear();
    // The id exists, but as a point cloud. The two kinds are kept apart, so removing a trajectory
    // of that name finds nothing.
    EXPECT_FALSE(map.removeTrajectory("c"));
    EXPECT_TRUE(order.names.isEmpty());
}

TEST_F(MapFiles, CheckMissingFilesListsTrajectoriesFirstInIdOrder)
{
    MapData map;
    map.addPointCloud(cloud("a", &map));
    map.addTrajectory(trajectory("a", &map));
    EXPECT_TRUE(map.checkMissingFiles().isEmpty());

    const QString missingCloud = dir.filePath("gone.pcd");
    const QString missingTrajB = dir.filePath("gone-b.txt");
    const QString missingTrajC = dir.filePath("gone-c.txt");
    map.addPointCloud(cloud("b", &map, missingCloud));
    // A trajectory whose file is absent still enters the map; otherwise it could not be listed as
    // missing below.
    map.addTrajectory(trajectory("c", &map, missingTrajC));
    map.addTrajectory(trajectory("B", &map, missingTrajB)); // "B" orders before "a"
    EXPECT_EQ(map.checkMissingFiles(), QStringList({missingTrajB, missingTrajC, missingCloud}));
}

TEST_F(MapFiles, CopyKeepsEverySettingAndOwnsItsElements)
{
    // The settings are chosen to differ from the defaults where possible, such as inactive,
    // temporary and not removable, so that one forgotten by copy() shows up.
    MapData map("map-id", "Map", dir.path(), false, QMatrix4x4(), nullptr);
    map.setSource(MapData::Lvio);
    map.setTemporary(true);
    map.setRemovable(false);
    PointCloudData* c = cloud("c", &map);
    c->setUniformColor(Qt::magenta);
    c->setUseUniformColor(true);
    c->setPointSize(2.5f);
    map.addPointCloud(c);
    map.addTrajectory(trajectory("t", &map));

    QObject parent;
    MapData* copy = map.copy(&parent);
    EXPECT_EQ(copy->parent(), &parent);
    EXPECT_EQ(copy->id(), "map-id");
    EXPECT_EQ(copy->name(), "Map");
    EXPECT_EQ(copy->mapPath(), dir.path());
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->source(), MapData::Lvio);
    EXPECT_TRUE(copy->isTemporary());
    EXPECT_FALSE(copy->isRemovable());

    ASSERT_EQ(copy->pointClouds().size(), 1);
    const PointCloudData* cc = copy->pointClouds().value("c");
    ASSERT_NE(cc, nullptr);
    // The cloud is a new object with the copy as its parent, so changing or removing it leaves the
    // source map alone.
    EXPECT_NE(cc, c);
    EXPECT_EQ(cc->parent(), copy);
    EXPECT_EQ(cc->pcFile(), pcFile);
    EXPECT_EQ(cc->uniformColor(), QColor(Qt::magenta));
    EXPECT_TRUE(cc->useUniformColor());
    EXPECT_EQ(cc->pointSize(), 2.5f);

    const TrajectoryData* tc = copy->trajectories().value("t");
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->parent(), copy);
    // Copying a whole map gives a loaded trajectory, unlike copying a trajectory by itself, which
    // the next test covers.
    EXPECT_TRUE(tc->isLoaded());
    EXPECT_EQ(tc->type(), TrajectoryData::CameraPosition);
    EXPECT_EQ(tc->pointColor(), QColor(Qt::yellow));
    EXPECT_TRUE(tc->timeOffset() == Time(0.5, korv::sec, true));
    EXPECT_EQ(tc->sourceToWorldRotationCamera(), TrajectoryData::MaplabRotationCamera);

    // The copy owns its elements: removing one deletes it.
    QPointer<const PointCloudData> guard(cc);
    EXPECT_TRUE(copy->removePointCloud("c"));
    // The element is gone as soon as removePointCloud() returns, with no event loop run in
    // between.
    EXPECT_TRUE(guard.isNull());
}

TEST_F(MapFiles, CopiedTrajectoryIsNotLoaded)
{
    std::unique_ptr<TrajectoryData> t(trajectory("t"));
    ASSERT_TRUE(t->load());
    std::unique_ptr<TrajectoryData> copy(t->copy(nullptr));
    // The copy takes over the settings but not the loaded state, even from a loaded source. Its
    // points become available after its own load().
    EXPECT_FALSE(copy->isLoaded());
    EXPECT_EQ(copy->id(), "t");
    EXPECT_TRUE(copy->load());
    EXPECT_EQ(copy->points().size(), 2);
}

TEST(MapElement, RotationConstants)
{
    // This is the cosine of 45 degrees, the half angle of a quarter turn. In the order scalar, x,
    // y, z, (h, 0, 0, -h) turns by -90 degrees about z and (h, -h, 0, 0) by -90 degrees about x.
    const float h = 0.70710677f;
    const struct
    {
        QQuaternion q;
        QQuaternion expected;
    } cases[] = {
        {TrajectoryData::LioRotation, QQuaternion(1, 0, 0, 0)},
        {TrajectoryData::LioRotationOld, QQuaternion(h, 0, 0, -h)},
        {TrajectoryData::MaplabRotationCamera, QQuaternion(h, -h, 0, 0)},
        {TrajectoryData::MaplabRotationPoints, QQuaternion(h, 0, 0, -h)},
    };
    // The comparison goes component by component, so a quaternion with all signs flipped would
    // fail although it describes the same rotation.
    for (const auto& c : cases)
        EXPECT_TRUE(qFuzzyCompare(c.q, c.expected)) << c.q.scalar() << " " << c.q.x() << " " << c.q.z();
}

TEST(MapElement, ElementPointersCrossQueuedConnections)
{
    // A queued connection stores its arguments by meta type. The lookup by name finds only
    // registered types, so each pointer type is checked in its const and non-const form.
    for (const char* name : {"korv::PointCloudData*", "const korv::PointCloudData*", "korv::TrajectoryData*",
                             "const korv::TrajectoryData*"})
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;

    MapData map;
    QTemporaryDir dir;
    PointCloudData* c = new PointCloudData("c", "c", dir.filePath("none.pcd"), true, QMatrix4x4(), 1.0f, &map);
    QObject receiver;
    const PointCloudData* received = nullptr;
    QObject::connect(
        &map, &MapData::pointCloudRemoved, &receiver, [&](const PointCloudData* p) { received = p; },
        Qt::QueuedConnection);
    map.addPointCloud(c);
    // Without a parent this cloud is not deleted by its removal from the map. The queued slot can
    // therefore be compared with a live pointer, and the test deletes the object itself.
    QPointer<PointCloudData> guard(new PointCloudData("d", "d", dir.filePath("none.pcd"), true, QMatrix4x4(), 1.0f));
    map.addPointCloud(guard);
    map.removePointCloud("d");
    // The queued slot runs here, after removePointCloud() has returned; until then received is
    // still null.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, guard.data());
    delete guard;
}
