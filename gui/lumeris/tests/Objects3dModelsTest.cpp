// The 3D object models: the element wrappers, the flat item model and its
// type views, one map's elements and the object tree of a flight's maps,
// every item model under QAbstractItemModelTester.

#include "SceneFixture.h"

#include <lumerismodel/MapObjectModel.h>
#include <lumerismodel/Object3dModel.h>
#include <lumerismodel/Objects3dTreeItemModel.h>
#include <lumerismodel/Objects3dTreeItemProxyModel.h>
#include <lumerismodel/Objects3dTreeListModel.h>

#include <mission/MapManager.h>
#include <mission/MapViewData.h>

#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace korv;
using namespace korv::scenetest;

namespace {

using Column = Objects3dTreeItemModel::Column;

// ---------------------------------------------------------------------------
// Wrappers

// Every wrapper class without element: its fixed item file and icon, no
// title, hidden, its colour by default, and writes that change nothing.
TEST(Object3dModel, WithoutElementEachClassHasItsFilesAndIsInert)
{
    // A table of factories, because the wrappers differ in class and each case needs a fresh
    // object. The colour is listed per case since the trajectory and cloud wrappers fall back to
    // green and the others to transparent.
    const struct
    {
        const char* label;
        std::function<Object3dModel*()> make;
        const char* url;
        const char* icon;
        QColor color;
    } cases[] = {
        {"trajectory", [] { return new TrajectoryModel(nullptr); }, "qrc:/qml/TrajectoryItem.qml",
         "qrc:/icons/trajectory.png", Qt::green},
        {"point cloud", [] { return new PointCloudModel(nullptr); }, "", "qrc:/icons/lidar.png", Qt::green},
        {"mesh", [] { return new MeshModel(nullptr); }, "qrc:/qml/MeshItem.qml", "qrc:/icons/map.png",
         Qt::transparent},
        {"robot", [] { return new Robot3dModel(nullptr); }, "qrc:/qml/RobotItem.qml", "qrc:/icons/technology.png",
         Qt::transparent},
        {"map", [] { return new MapObjectModel(nullptr); }, "qrc:/qml/MapItem.qml", "qrc:/icons/lidar.png",
         Qt::transparent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The factory returns an owning raw pointer, so it is wrapped at once and freed at the end
        // of the case.
        const std::unique_ptr<Object3dModel> model(c.make());
        EXPECT_EQ(model->url(), QString::fromUtf8(c.url));
        // Reads the value again by its Qt property name, which is how QML reaches it.
        EXPECT_EQ(model->property("url").toString(), QString::fromUtf8(c.url));
        EXPECT_EQ(model->icon(), QString::fromUtf8(c.icon));
        EXPECT_EQ(model->type(), Object3dModel::Unknown);
        EXPECT_EQ(model->color(), c.color);
        EXPECT_TRUE(model->title().isEmpty());
        EXPECT_FALSE(model->visible());
        QSignalSpy modified(model.get(), &Object3dModel::modified);
        QSignalSpy removing(model.get(), &Object3dModel::requestRemove);
        // The setters have no element to write to, so the getters keep their defaults and no
        // modified is sent. Calling remove() differs: it still emits requestRemove, once, whether
        // or not an element is there.
        model->setVisible(true);
        model->setColor(Qt::red);
        model->remove();
        EXPECT_FALSE(model->visible());
        EXPECT_EQ(model->color(), c.color);
        EXPECT_EQ(modified.count(), 0);
        EXPECT_EQ(removing.count(), 1);
    }
    // Point size and the uniform colour flag are not covered by the table, which works through the
    // Object3dModel interface, so they are checked on the concrete classes. Size reads 0 after the
    // write, and the flag keeps its default of true.
    TrajectoryModel trajectory(nullptr);
    trajectory.setPointSize(4);
    EXPECT_EQ(trajectory.pointSize(), 0.0);
    PointCloudModel cloud(nullptr);
    cloud.setPointSize(4);
    cloud.setUseUniformColor(false);
    EXPECT_EQ(cloud.pointSize(), 0.0);
    EXPECT_TRUE(cloud.useUniformColor());
}

// The wrappers read and write their element, relay its `modified`, and ask
// its map to remove it; once the element is gone they read as without one.
TEST(Object3dModel, WrappersReadAndWriteTheirElement)
{
    // The map holds the elements, and the pointers below are borrowed from it. They are valid only
    // as long as the map keeps them.
    const std::unique_ptr<MapData> map(scenetest::map({"m", "Map"}, {{"t", "Track"}}, {{"c", "Cloud"}}));
    TrajectoryData* track = map->trajectories().value("t");
    PointCloudData* cloud = map->pointClouds().value("c");
    TrajectoryModel trajectoryModel(track);
    PointCloudModel cloudModel(cloud);
    // A mesh wrapper over a trajectory shows that type() comes from the element and not from the
    // wrapper's class: it answers Trajectory as well.
    MeshModel meshModel(track);
    EXPECT_EQ(trajectoryModel.type(), Object3dModel::Trajectory);
    EXPECT_EQ(cloudModel.type(), Object3dModel::PointCloud);
    EXPECT_EQ(meshModel.type(), Object3dModel::Trajectory);
    EXPECT_EQ(trajectoryModel.title(), "Track");
    EXPECT_EQ(cloudModel.property("title").toString(), "Cloud");

    QSignalSpy trackModified(&trajectoryModel, &Object3dModel::modified);
    EXPECT_TRUE(trajectoryModel.visible());
    // Writes by property name; the visible flag of the wrapper is the active flag of the element.
    trajectoryModel.setProperty("visible", false);
    EXPECT_FALSE(track->isActive());
    trajectoryModel.setColor(Qt::red);
    EXPECT_EQ(track->pointColor(), QColor(Qt::red));
    EXPECT_EQ(trajectoryModel.color(), QColor(Qt::red));
    trajectoryModel.setPointSize(3.5);
    EXPECT_EQ(track->pointSize(), 3.5);
    // Sets the value the element already has, directly on the element. It sends no modified, so
    // the count below is 3: one each for visibility, colour and the first size.
    track->setPointSize(3.5);
    EXPECT_EQ(trackModified.count(), 3);
    // The base colour write does not reach the element through a mesh wrapper, so the track stays
    // red.
    meshModel.setColor(Qt::blue);
    EXPECT_EQ(track->pointColor(), QColor(Qt::red));

    QSignalSpy cloudModified(&cloudModel, &Object3dModel::modified);
    cloudModel.setProperty("color", QColor(Qt::yellow));
    EXPECT_EQ(cloud->uniformColor(), QColor(Qt::yellow));
    cloudModel.setPointSize(2.25);
    // The element stores a float while the wrapper works in double. The value 2.25 is exact in
    // both, which is why plain equality holds; 2.1, for example, would differ after the round
    // trip.
    EXPECT_EQ(cloud->pointSize(), 2.25f);
    EXPECT_EQ(cloudModel.pointSize(), 2.25);
    // An element's own flag starts as false here, unlike the true that a wrapper without element
    // reports.
    EXPECT_FALSE(cloudModel.useUniformColor());
    cloudModel.setUseUniformColor(true);
    EXPECT_TRUE(cloud->useUniformColor());
    EXPECT_EQ(cloudModel.property("useUniformColor").toBool(), true);
    // Colour, size and the uniform flag changed once each; the getters in between send nothing.
    EXPECT_EQ(cloudModified.count(), 3);

    // The map takes the request on its next pass through the event loop.
    QSignalSpy removed(map.get(), &MapData::trajectoryRemoved);
    trajectoryModel.remove();
    // Without this pass the request would still be waiting and the spy would be empty.
    QCoreApplication::processEvents();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_FALSE(map->trajectories().contains("t"));
    // The wrapper outlives its element and lets go of it by itself, so title, colour and type
    // return to the defaults of a wrapper made with null.
    EXPECT_EQ(trajectoryModel.data(), nullptr);
    EXPECT_TRUE(trajectoryModel.title().isEmpty());
    EXPECT_EQ(trajectoryModel.color(), QColor(Qt::green));
    EXPECT_EQ(trajectoryModel.type(), Object3dModel::Unknown);
    // Both calls now act on a wrapper without element and have to return without touching the
    // removed track. The track pointer above must not be used from here on either.
    trajectoryModel.setVisible(true);
    trajectoryModel.remove();
}

// ---------------------------------------------------------------------------
// The flat item model and its views

// An item model holding a trajectory, a cloud and a mesh, in that order.
class ThreeElements : public ::testing::Test
{
protected:
    // Runs after the members below are constructed, so the wrappers already have their elements.
    // The order of these calls is the row order the tests rely on: trajectory 0, cloud 1, mesh 2.
    ThreeElements()
    {
        model.add("t", &track);
        model.add("c", &cloud);
        model.add("m", &mesh);
    }

    // Declaration order matters: the wrappers take their elements from the map in their
    // initialisers, so the map has to come first. Destruction runs the other way, so the item
    // model goes before the wrappers and the wrappers before the map.
    const std::unique_ptr<MapData> map{scenetest::map({"m", "Map"}, {{"t", "Track"}}, {{"c", "Cloud"}})};
    TrajectoryModel track{map->trajectories().value("t")};
    PointCloudModel cloud{map->pointClouds().value("c")};
    // Wraps the map itself as an element, which gives a third row titled "Map" whose type is
    // neither trajectory nor cloud.
    MeshModel mesh{map.get()};
    Objects3dTreeItemModel model;
};

using Objects3dTreeItemModelTest = ThreeElements;

TEST_F(Objects3dTreeItemModelTest, RowsAnswerTheirRolesAndColumns)
{
    const auto testers = testAll({&model});
    // The four roles run from Qt::UserRole + 1 to Qt::UserRole + 4, so 261 below is the first
    // number with no role behind it.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"}, {258, "title"}, {259, "url"},
                                                          {260, "icon"}}));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);

    const QModelIndex first = model.index(0, Column::ColumnModel);
    EXPECT_EQ(first.data(257).value<Object3dModel*>(), &track);
    EXPECT_EQ(first.data(258).toString(), "Track");
    EXPECT_EQ(first.data(259).toString(), "qrc:/qml/TrajectoryItem.qml");
    EXPECT_EQ(first.data(260).toString(), "qrc:/icons/trajectory.png");
    // The first column answers the custom roles but has no display text; the type and title
    // columns provide that.
    EXPECT_FALSE(first.data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(first.data(261).isValid());
    // The type column shows the enum value as text: 1 for the trajectory, 2 for the cloud and 0
    // for the mesh over the map.
    EXPECT_EQ(column(&model, Column::ColumnType), QStringList({"1", "2", "0"}));
    EXPECT_EQ(model.index(1, Column::ColumnType).data(Qt::EditRole).toInt(), 2);
    EXPECT_EQ(column(&model, Column::ColumnTitle), QStringList({"Track", "Cloud", "Map"}));
    // The title role is answered from the title column too, so a delegate need not sit in the
    // first column to use it.
    EXPECT_EQ(model.index(2, Column::ColumnTitle).data(258).toString(), "Map");
    // Valid rows and columns run from 0 to 2, so index 3 is the first one past the end in either
    // direction.
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.index(0, 3).isValid());
    // Row 5 does not exist, so data() receives an invalid index and has to answer with an invalid
    // variant.
    EXPECT_FALSE(model.data(model.index(0, 0).siblingAtRow(5), 258).isValid());
    // The model is flat in spite of its name: an item has neither children nor a parent.
    EXPECT_EQ(model.rowCount(first), 0);
    EXPECT_FALSE(model.parent(first).isValid());
}

// An id already held, an id not held, a wrapper that is null or deleted.
TEST(Objects3dTreeItemModel, AddAndRemoveByElementId)
{
    Objects3dTreeItemModel model;
    const auto testers = testAll({&model});
    MeshModel first(nullptr);
    MeshModel other(nullptr);
    model.add("a", &first);
    // The spies start after the first add, so they count only what the calls below cause.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The id is the key. A second wrapper under a held id is dropped, the first one stays in its
    // row, and no row signal is sent.
    model.add("a", &other);
    model.remove("unknown");
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(257).value<Object3dModel*>(), &first);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    // A null wrapper is accepted and gets a row. So does one that is deleted later, since its
    // deletion does not take the row away. That gives a, null and doomed in rows 0 to 2.
    model.add("null", nullptr);
    auto* doomed = new MeshModel(nullptr);
    model.add("doomed", doomed);
    delete doomed;
    ASSERT_EQ(model.rowCount(), 3);
    // Starts the capture right before the two reads, so the warnings counted below come from them.
    veldratest::LogCapture log;
    EXPECT_FALSE(model.index(1, 0).data(258).isValid());
    // Reads the default display role of the title column, so the null check is shown to cover this
    // path as well as the custom role above.
    EXPECT_FALSE(model.index(2, 2).data().isValid());
    const auto warnings = log.find(QtWarningMsg, QStringLiteral("Model is null at row:"));
    // Guards the indexing in the next line; each of the two reads has to log exactly one warning.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].text, "Model is null at row: 1 3");
    // A null wrapper's row stays.
    model.remove("null");
    model.remove("doomed");
    EXPECT_EQ(model.rowCount(), 3);

    // A live wrapper's row does go. The removed count of 1 also shows that the two calls before it
    // sent no signal.
    model.remove("a");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(removed.count(), 1);
    // Removing a frees its id, so another wrapper can take it. The new row is appended behind the
    // two stale ones, at index 2, and does not return to row 0.
    model.add("a", &other);
    EXPECT_EQ(model.index(2, 0).data(257).value<Object3dModel*>(), &other);
}

using Objects3dTreeItemProxyModelTest = ThreeElements;

// A filter of 0 means no filter at all. The mesh row has type 0 itself, so a filter on that type
// cannot be told apart from showing everything.
TEST_F(Objects3dTreeItemProxyModelTest, FiltersByTypeAndFiltersAgainOnChange)
{
    Objects3dTreeItemProxyModel proxy;
    proxy.setSourceModel(&model);
    // The proxy gets its own tester besides the source, because each filter change inserts or
    // removes rows in the proxy while the source stays still.
    const auto testers = testAll({&model, &proxy});
    EXPECT_EQ(proxy.typeFilter(), 0);
    EXPECT_EQ(column(&proxy, Column::ColumnTitle), QStringList({"Track", "Cloud", "Map"}));
    // Nothing else is called between the change and the check, so the setter itself has to make
    // the proxy filter again.
    proxy.setTypeFilter(Object3dModel::PointCloud);
    EXPECT_EQ(column(&proxy, Column::ColumnTitle), QStringList({"Cloud"}));
    proxy.setTypeFilter(Object3dModel::Trajectory);
    EXPECT_EQ(column(&proxy, Column::ColumnTitle), QStringList({"Track"}));
    proxy.setTypeFilter(0);
    EXPECT_EQ(proxy.rowCount(), 3);
}

// ---------------------------------------------------------------------------
// One map's elements

// Three trajectories and one cloud, their ids in another order than their
// titles: each view lists its elements by title and follows later changes.
TEST(MapObjectModel, ViewsCountAndSortTheMapsElements)
{
    const std::unique_ptr<MapData> map(scenetest::map(
        {"m", "Map"}, {{"t1", "charlie"}, {"t2", "alpha"}, {"t3", "bravo"}}, {{"c1", "lidar"}}));
    MapObjectModel model(map.get());
    // One source model feeds two filtered views, and the three are tested together while elements
    // come and go.
    const auto testers = testAll({model.model(), model.pointClouds(), model.trajectories()});
    EXPECT_EQ(model.title(), "Map");
    EXPECT_EQ(model.type(), Object3dModel::Unknown);
    EXPECT_EQ(model.trajectoriesCount(), 3);
    EXPECT_EQ(model.pointCloudsCount(), 1);
    EXPECT_EQ(model.property("trajectoriesCount").toInt(), 3);
    // The unfiltered model keeps the order in which it was filled: the cloud first, then the
    // trajectories by id t1, t2, t3. Sorting by title is left to the views.
    EXPECT_EQ(column(model.model(), Column::ColumnTitle), QStringList({"lidar", "charlie", "alpha", "bravo"}));
    EXPECT_EQ(column(model.trajectories(), Column::ColumnTitle), QStringList({"alpha", "bravo", "charlie"}));
    EXPECT_EQ(column(model.pointClouds(), Column::ColumnTitle), QStringList({"lidar"}));
    const QModelIndex first = model.trajectories()->index(0, 0);
    // The wrappers are children of the map object, so Qt's parent ownership frees them with it.
    EXPECT_EQ(first.data(257).value<Object3dModel*>()->parent(), &model);
    EXPECT_EQ(model.trajectories()->roleNames().value(258), "title");

    QSignalSpy trajectories(&model, &MapObjectModel::trajectoriesCountChanged);
    QSignalSpy clouds(&model, &MapObjectModel::pointCloudsCountChanged);
    // The new ids t0 and c0 arrive last in the model but have the lowest titles, so each has to
    // appear at the top of its sorted view.
    map->addTrajectory(trajectory({"t0", "aardvark"}, map.get()));
    map->addPointCloud(pointCloud({"c0", "camera"}, map.get()));
    EXPECT_EQ(column(model.trajectories(), Column::ColumnTitle),
              QStringList({"aardvark", "alpha", "bravo", "charlie"}));
    EXPECT_EQ(column(model.pointClouds(), Column::ColumnTitle), QStringList({"camera", "lidar"}));
    // Removal goes by id: t1 is "charlie" and c1 is "lidar".
    ASSERT_TRUE(map->removeTrajectory("t1"));
    ASSERT_TRUE(map->removePointCloud("c1"));
    EXPECT_EQ(column(model.trajectories(), Column::ColumnTitle), QStringList({"aardvark", "alpha", "bravo"}));
    EXPECT_EQ(column(model.pointClouds(), Column::ColumnTitle), QStringList({"camera"}));
    // One signal for the addition and one for the removal. The totals end where they began, 3 + 1
    // - 1 = 3 and 1 + 1 - 1 = 1, so the signals are the evidence that both steps were announced.
    EXPECT_EQ(trajectories.count(), 2);
    EXPECT_EQ(clouds.count(), 2);
    EXPECT_EQ(model.trajectoriesCount(), 3);
    EXPECT_EQ(model.pointCloudsCount(), 1);
}

// The map object does not delete anything itself. It makes the map emit removeMe with its id and
// leaves the removal to whoever listens.
TEST(MapObjectModel, RemovingTheMapIsAskedOfTheMap)
{
    const std::unique_ptr<MapData> map(scenetest::map({"m", "Map"}, {}, {}));
    map->setRemovable(false);
    MapObjectModel model(map.get());
    EXPECT_FALSE(model.removable());
    const std::unique_ptr<MapData> other(scenetest::map({"n", "Other"}, {}, {}));
    EXPECT_TRUE(MapObjectModel(other.get()).removable());
    QSignalSpy asked(map.get(), &MapElementData::removeMe);
    // The map was marked as not removable, and the request is still sent, so removable() informs
    // the caller and does not block this call.
    model.removeThisMap();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), "m");
    // Without a map the answer is false, whereas a MapModel without a manager answers true.
    EXPECT_FALSE(MapObjectModel(nullptr).removable());
}

// ---------------------------------------------------------------------------
// The object tree of a flight's maps

TEST(Objects3dTreeListModel, OneMapObjectPerMapOfTheManager)
{
    MapManager maps;
    maps.add(scenetest::map({"m2", "Second"}, {{"t", "Track"}}, {}));
    maps.add(scenetest::map({"m1", "First"}, {}, {{"c", "Cloud"}}));
    // The second argument is the map view behind the grid settings; this test does without one.
    Objects3dTreeListModel tree(&maps, nullptr);
    const auto testers = testAll({tree.model(), tree.proxy()});
    EXPECT_EQ(tree.count(), 2);
    EXPECT_EQ(column(tree.proxy(), Column::ColumnTitle), QStringList({"First", "Second"}));
    // The role hands out the base class pointer, so the cast proves that the row holds a map
    // object. It yields null for any other wrapper, which the assertion catches before the pointer
    // is used.
    auto* second = qobject_cast<MapObjectModel*>(tree.proxy()->index(1, 0).data(257).value<Object3dModel*>());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent(), &tree);
    EXPECT_EQ(second->trajectoriesCount(), 1);

    QSignalSpy count(&tree, &Objects3dTreeListModel::countChanged);
    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(tree.model(), &QAbstractItemModel::rowsRemoved);
    // The id m0 would sort first, but its title "Third" sorts after "First". The check after the
    // removal of m2 therefore tells title order from id order.
    maps.add(scenetest::map({"m0", "Third"}, {}, {}));
    EXPECT_EQ(tree.count(), 3);
    // A single added map sends countChanged twice, and so does a single removal, which brings the
    // total to 4. The row signals below are sent once per change.
    EXPECT_EQ(count.count(), 2);
    ASSERT_TRUE(maps.remove("m2"));
    EXPECT_EQ(column(tree.proxy(), Column::ColumnTitle), QStringList({"First", "Third"}));
    EXPECT_EQ(count.count(), 4);

    // A map the tree never saw, a map it holds already, a null map.
    const std::unique_ptr<MapData> stranger(scenetest::map({"s", "Stranger"}, {}, {}));
    // The signals are emitted by hand, so the manager's own content does not change. None of the
    // four may alter the tree: the row counts stay at 1 for adding m0 and 1 for removing m2.
    emit maps.mapRemoved(stranger.get());
    emit maps.mapAdded(maps.maps().value("m1"));
    emit maps.mapAdded(nullptr);
    emit maps.mapRemoved(nullptr);
    EXPECT_EQ(count.count(), 4);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
}

TEST(Objects3dTreeListModel, GridFollowsTheMapView)
{
    // With no map view there is nowhere to store a setting. The writes are dropped and the getters
    // keep answering with the defaults, a visible grid of size 10.
    Objects3dTreeListModel without(nullptr, nullptr);
    EXPECT_EQ(without.count(), 0);
    without.setShowGrid(false);
    without.setGridSize(25);
    EXPECT_TRUE(without.showGrid());
    EXPECT_EQ(without.gridSize(), 10);

    // Declared before the tree that points to it, so it is destroyed after it.
    MapViewData view;
    Objects3dTreeListModel tree(nullptr, &view);
    QSignalSpy shown(&tree, &Objects3dTreeListModel::showGridChanged);
    QSignalSpy size(&tree, &Objects3dTreeListModel::gridSizeChanged);
    tree.setProperty("showGrid", false);
    tree.setGridSize(25);
    EXPECT_FALSE(view.showGrid());
    EXPECT_EQ(view.gridSize(), 25);
    // Changes the view behind the tree's back. The tree reads the value from the view and relays
    // its signal, so size counts 2: once for 25 through the tree and once for 5 from here.
    view.setGridSize(5);
    EXPECT_EQ(tree.gridSize(), 5);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(size.count(), 2);
}

// The manager and its maps go first (a flight closed before its views): the
// wrappers read as without element.
TEST(Objects3dTreeListModel, OutlivesTheMapManager)
{
    auto maps = std::make_unique<MapManager>();
    maps->add(scenetest::map({"m", "Map"}, {{"t", "Track"}}, {}));
    Objects3dTreeListModel tree(maps.get(), nullptr);
    // Fetched while the manager is alive, to hold on to a wrapper across its destruction. The tree
    // keeps the wrapper, so the pointer stays usable after the reset.
    auto* map = qobject_cast<MapObjectModel*>(tree.model()->index(0, 0).data(257).value<Object3dModel*>());
    ASSERT_NE(map, nullptr);
    maps.reset();
    EXPECT_TRUE(map->title().isEmpty());
    EXPECT_FALSE(map->removable());
    map->removeThisMap();
    // Passes whether the row of the trajectory is gone or still there with an emptied wrapper,
    // since an invalid variant also converts to an empty string.
    EXPECT_TRUE(map->trajectories()->index(0, 0).data(258).toString().isEmpty());
    // The tree has lost its manager and was given no view, so this write has to be ignored.
    tree.setShowGrid(false);
}

} // namespace
