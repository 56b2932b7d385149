// The map model over a flight's map manager, under QAbstractItemModelTester.

#include "SceneFixture.h"

#include <lumerismodel/MapModel.h>

#include <mission/MapManager.h>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace korv;
using namespace korv::scenetest;

namespace {

// Joins the string list of a row with commas, so a whole role compares as one flat list: a row
// holding "a" and "b" gives "a,b". A row with an empty list still adds an entry, so positions in
// the result match row numbers.
QStringList rolesDown(const MapModel& model, int role)
{
    QStringList all;
    for (int row = 0; row < model.rowCount(); ++row)
        all << model.index(row).data(role).toStringList().join(QLatin1Char(','));
    return all;
}

TEST(MapModel, RowsListTheMapsElementNames)
{
    MapManager maps;
    // The map m2 goes in before m1, and t2 before t1, so insertion order differs from id order at
    // both levels. The trajectory role then reads empty for m1 and "a,b" for m2.
    maps.add(scenetest::map({"m2", "Second"}, {{"t2", "b"}, {"t1", "a"}}, {{"c1", "cloud"}}, MapData::Lvio));
    maps.add(scenetest::map({"m1", "First"}, {}, {{"c2", "y"}, {"c1", "x"}}));
    MapModel model(&maps);
    // The result is held in a variable so that the testers stay alive while the model is used, and
    // it is declared after the model so that it is destroyed first.
    const auto testers = testAll({&model});
    // Custom roles start above Qt::UserRole, which is 256, hence 257 and 258.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "traj"}, {258, "pc"}}));
    ASSERT_EQ(model.rowCount(), 2);
    // Rows in the manager's id order, names in each map's id order.
    EXPECT_EQ(rolesDown(model, 257), QStringList({"", "a,b"}));
    EXPECT_EQ(rolesDown(model, 258), QStringList({"x,y", "cloud"}));
    EXPECT_FALSE(model.index(0).data(Qt::DisplayRole).isValid());
    EXPECT_TRUE(model.hasMap());
    EXPECT_TRUE(model.hasCartivaMap());
    EXPECT_TRUE(model.hasLvioMap());
    EXPECT_TRUE(model.hasPointCloud());
    EXPECT_TRUE(model.removable());
    // One map that refuses removal is enough to turn the answer for the whole model to false,
    // although m1 is left as it was.
    maps.maps().value("m2")->setRemovable(false);
    EXPECT_FALSE(model.property("removable").toBool());
}

TEST(MapModel, FollowsTheManager)
{
    MapManager maps;
    MapModel model(&maps);
    const auto testers = testAll({&model});
    EXPECT_FALSE(model.hasMap());
    EXPECT_FALSE(model.hasCartivaMap());
    EXPECT_FALSE(model.hasLvioMap());
    EXPECT_FALSE(model.hasPointCloud());
    // With no map there is none that refuses removal, so an empty model reads as removable while
    // the other queries read false.
    EXPECT_TRUE(model.removable());

    QSignalSpy changed(&model, &MapModel::mapChanged);
    maps.add(scenetest::map({"b", "B"}, {}, {}, MapData::Lvio));
    maps.add(scenetest::map({"a", "A"}, {{"t", "track"}}, {}));
    // One signal for each added map, whatever its kind or content.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(model.hasPointCloud()) << "maps of trajectories only";
    maps.add(scenetest::map({"c", "C"}, {}, {{"p", "points"}}));
    EXPECT_TRUE(model.hasPointCloud());
    // Map c holds the one point cloud, so the answer has to fall back to false when it leaves. A
    // flag that was merely set on arrival would fail here.
    ASSERT_TRUE(maps.remove("c"));
    EXPECT_FALSE(model.hasPointCloud());
    // Clearing the spy makes the removal of b count from zero below.
    changed.clear();
    // Rows come in the order the maps arrive.
    EXPECT_EQ(rolesDown(model, 257), QStringList({"", "track"}));
    EXPECT_TRUE(model.hasLvioMap());
    ASSERT_TRUE(maps.remove("b"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.hasLvioMap());
    EXPECT_TRUE(model.hasCartivaMap());

    // A map the model does not show, and a null one.
    const std::unique_ptr<MapData> stranger(scenetest::map({"s", "S"}, {}, {}));
    // Emitting the manager's signals directly reaches the model's slots without changing what the
    // manager holds. The count stays at 1 from the removal of b, and the row of a remains.
    emit maps.mapRemoved(stranger.get());
    emit maps.mapAdded(nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(MapModel, AddAndRemoveGoThroughTheManager)
{
    MapManager maps;
    maps.add(scenetest::map({"a", "A"}, {}, {}));
    MapModel model(&maps);
    const auto testers = testAll({&model});
    QSignalSpy loading(&model, &MapModel::loadingChanged);
    QSignalSpy changed(&model, &MapModel::mapChanged);

    // The raw pointer is kept to check that the manager stores this very object and to emit its
    // signals later.
    auto* added = scenetest::map({"b", "B"}, {}, {});
    model.add(added);
    EXPECT_EQ(maps.maps().value("b"), added);
    EXPECT_EQ(model.rowCount(), 2);
    // The twin reuses the id b and is refused, so the test stays its owner and has to free it.
    const std::unique_ptr<MapData> twin(scenetest::map({"b", "Twin"}, {}, {}));
    model.add(twin.get());
    model.add(nullptr);
    EXPECT_EQ(maps.maps().value("b"), added);
    // Three calls to add, but just the first one changed the manager.
    EXPECT_EQ(changed.count(), 1);

    // The loading progress of the maps present at construction and of those
    // added here is relayed, until they are removed through the model.
    emit maps.maps().value("a")->loadingChanged(1, 4);
    emit added->loadingChanged(2, 4);
    // Stops the test before the next line would index a second signal that is not there.
    ASSERT_EQ(loading.count(), 2);
    EXPECT_EQ(loading[1][0].toULongLong(), 2u);
    model.remove("b");
    model.remove("unknown");
    // The emitter is the map just removed, so this line needs that object to exist still. The
    // count stays at 2 because the removal ended the relay.
    emit added->loadingChanged(3, 4);
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
    // One change for adding b and one for removing it; the unknown id adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(MapModel, RemoveAllRemovesEveryMap)
{
    MapManager maps;
    maps.add(scenetest::map({"a", "A"}, {}, {}));
    maps.add(scenetest::map({"b", "B"}, {}, {}));
    MapModel model(&maps);
    const auto testers = testAll({&model});
    QSignalSpy changed(&model, &MapModel::mapChanged);
    QSignalSpy removed(&maps, &MapManager::mapRemoved);
    model.removeAll();
    // Both signals arrive once per map, so the model reports two single removals and not one
    // reset.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_TRUE(maps.maps().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasMap());
    // On an already empty manager the call sends no further signal.
    model.removeAll();
    EXPECT_EQ(changed.count(), 2);
}

// Without manager the model is empty and inert; a manager that goes first
// takes the rows with it.
TEST(MapModel, WithoutManager)
{
    MapModel empty(nullptr);
    const std::unique_ptr<MapData> map(scenetest::map({"a", "A"}, {}, {}));
    // Without a manager there is nothing to hand the map to, so it stays with the unique_ptr.
    empty.add(map.get());
    empty.removeAll();
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_TRUE(empty.removable());

    auto maps = std::make_unique<MapManager>();
    maps->add(scenetest::map({"a", "A"}, {{"t", "track"}}, {}));
    MapModel model(maps.get());
    const auto testers = testAll({&model});
    QSignalSpy changed(&model, &MapModel::mapChanged);
    // Destroys the manager while the model still points at it; the model has to drop its row and
    // announce that once.
    maps.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.hasMap());
    EXPECT_TRUE(model.removable());
    // Has to return without touching the destroyed manager.
    model.removeAll();
}

} // namespace
