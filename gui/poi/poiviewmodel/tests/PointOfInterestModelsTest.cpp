/*
 * Checks how the point list model and the single-point model mirror the points of a manager. Each
 * test builds points through the fixture, puts a model on top, then changes the data from below
 * (point or manager) or through the model, while signal spies count what is told. Item models
 * passed to `watch()` are also checked by testers that abort on an inconsistent change. Removal
 * takes effect in the models at once but the objects go later, so tests call `flushDeletes()` to
 * reach the state after deletion.
 */
#include "PoiFixture.h"

#include <poiviewmodel/PointOfInterestListModel.h>
#include <poiviewmodel/PointOfInterestModel.h>

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace korv;

namespace {

class PointOfInterestModelsTest : public ::testing::Test, protected poitest::Fixture
{
protected:
    // Runs after the test body, so the watched models, locals there, are already destroyed when
    // their testers go.
    void TearDown() override { testers.clear(); }
};

// Reads column 1, which gives the name for the default role, row by row through the proxy, so the
// result shows the sorted order and not the order of insertion.
QStringList proxyNames(const QAbstractItemModel* proxy)
{
    QStringList names;
    for (int row = 0; row < proxy->rowCount(); ++row)
        names.append(proxy->index(row, 1).data().toString());
    return names;
}

TEST_F(PointOfInterestModelsTest, ListFollowsTheManagerAndSortsByNameInTheLocaleOrder)
{
    // A process-wide setting, made before the list exists, so that the expected order does not
    // depend on the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    addPoi(QStringLiteral("1"), QStringLiteral("cherry"));
    addPoi(QStringLiteral("2"), QStringLiteral("Banana"));
    // Two points are already in the manager: the list has to take those over as well as follow
    // later ones, hence 3 after one more is added.
    PointOfInterestListModel list(&manager);
    watch(list.model());
    watch(list.proxy());
    QSignalSpy count(&list, &PointOfInterestListModel::countChanged);

    addPoi(QStringLiteral("3"), QStringLiteral("apple"));
    // Character codes would put "Banana" first.
    EXPECT_EQ(proxyNames(list.proxy()),
              (QStringList{QStringLiteral("apple"), QStringLiteral("Banana"), QStringLiteral("cherry")}));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(count.count(), 1);

    // A point announced again changes no row but still counts.
    emit manager.poiAdded(manager.pois().value(QStringLiteral("3")));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(count.count(), 2);

    // The row goes and the count is signalled before the point itself is deleted; only then are
    // the deferred deletions run.
    manager.removePoi(QStringLiteral("2"));
    EXPECT_EQ(proxyNames(list.proxy()), (QStringList{QStringLiteral("apple"), QStringLiteral("cherry")}));
    EXPECT_EQ(count.count(), 3);
    poitest::flushDeletes();
    // One insertion and one removal: {apple, cherry} becomes {apple, banana, cherry}, then loses
    // "cherry", whose id is 1.
    addPoi(QStringLiteral("4"), QStringLiteral("banana"));
    manager.removePoi(QStringLiteral("1"));
    EXPECT_EQ(proxyNames(list.proxy()), (QStringList{QStringLiteral("apple"), QStringLiteral("banana")}));
    poitest::flushDeletes();
}

TEST_F(PointOfInterestModelsTest, ItemModelCellsAndProxyRows)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p1"), QStringLiteral("Crack"));
    poi->setComment(QStringLiteral("left wall"));
    poi->setCriticality(Criticality::High);
    poi->setTags({QStringLiteral("wall"), QStringLiteral("steel")});
    PointOfInterestListModel list(&manager);
    const QAbstractItemModel* model = list.model();
    const QModelIndex cell = model->index(0, 0);

    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(cell.data(PointOfInterestItemModel::UidRole).toString(), QStringLiteral("p1"));
    EXPECT_EQ(cell.data(PointOfInterestItemModel::NameRole).toString(), QStringLiteral("Crack"));
    EXPECT_EQ(cell.data(PointOfInterestItemModel::CommentRole).toString(), QStringLiteral("left wall"));
    // Column 0 answers by role, and the criticality comes out as a number: High reads 3.
    EXPECT_EQ(cell.data(PointOfInterestItemModel::CriticalityRole).toInt(), 3);
    EXPECT_EQ(cell.data(PointOfInterestItemModel::TagsRole).toStringList(), poi->tags());
    EXPECT_FALSE(cell.data(Qt::DisplayRole).isValid());
    // Column 1 gives the name whatever role is tried, even UidRole, which gives the uid in column
    // 0.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(PointOfInterestItemModel::UidRole), 300})
        EXPECT_EQ(model->index(0, 1).data(role).toString(), QStringLiteral("Crack")) << role;
    // The model has two columns and one row, so column 2 and row 1 are the first positions outside
    // it.
    EXPECT_FALSE(model->index(0, 2).isValid());
    EXPECT_FALSE(model->index(1, 0).isValid());

    // The cast is unchecked: it holds as long as `proxy()` returns this type, whose `get()` is not
    // part of the general item model interface.
    const auto* proxy = static_cast<PointOfInterestProxyItemModel*>(list.proxy());
    const QVariantMap row = proxy->get(0);
    EXPECT_EQ(row.value(QStringLiteral("uid")), QVariant(QStringLiteral("p1")));
    // The row map is expected to carry the criticality as the text "3", unlike the cell above,
    // which is read as an integer.
    EXPECT_EQ(row.value(QStringLiteral("criticality")), QVariant(QStringLiteral("3")));
    // A row past either end still gives a map with all five keys, each holding an invalid value,
    // so a caller must test the values and not the presence of a key. The keys compare in
    // alphabetical order because a QVariantMap is sorted.
    for (int past : {1, -1}) {
        const QVariantMap none = proxy->get(past);
        EXPECT_EQ(none.keys(), (QStringList{QStringLiteral("comment"), QStringLiteral("criticality"),
                                            QStringLiteral("name"), QStringLiteral("tags"), QStringLiteral("uid")}));
        for (const QVariant& value : none)
            EXPECT_FALSE(value.isValid());
    }

    // Renaming notifies no view of the item model.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    poi->setName(QStringLiteral("Dent"));
    EXPECT_EQ(changed.count(), 0);
    // The cell reads the name when asked, so a fresh read gives "Dent" although nothing was
    // signalled.
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Dent"));
}

TEST_F(PointOfInterestModelsTest, NullManagerGivesAnEmptyList)
{
    PointOfInterestListModel list(nullptr);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.model()->rowCount(), 0);
}

TEST_F(PointOfInterestModelsTest, CurrentSnapshotIsSilentlyTheFirstOne)
{
    struct Case
    {
        int snapshotsAtStart;
        int addedLater;
    };
    // The case {0, 2} starts empty and shows that the second snapshot added does not replace the
    // first as current.
    for (const Case c : {Case{3, 0}, Case{0, 1}, Case{0, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.snapshotsAtStart * 10 + c.addedLater);
        // All the cases add to one manager, so the id is made from the case's numbers, such as
        // "c30" for three at the start and none later.
        PointOfInterest* poi = addPoi(QStringLiteral("c%1%2").arg(c.snapshotsAtStart).arg(c.addedLater),
                                      QStringLiteral("P"), c.snapshotsAtStart);
        PointOfInterestModel model(poi);
        // The spy starts after construction, so it sees the later additions only; even the one
        // that fills an empty model must not signal.
        QSignalSpy changed(&model, &PointOfInterestModel::currentSnapshotChanged);
        for (int i = 0; i < c.addedLater; ++i)
            addSnapshot(poi, poi->id() + QStringLiteral("-later") + QString::number(i));
        ASSERT_NE(model.currentSnapshot(), nullptr);
        EXPECT_EQ(model.currentSnapshot()->snapshot(), poi->snapshots().first());
        EXPECT_EQ(model.snapshots()->count(), c.snapshotsAtStart + c.addedLater);
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(PointOfInterestModelsTest, CurrentSnapshotReadsNullOnceItsModelIsDeleted)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("P"), 2);
    PointOfInterestModel model(poi);
    QSignalSpy changed(&model, &PointOfInterestModel::currentSnapshotChanged);
    ISnapshot* first = poi->snapshots().first();
    // The snapshot removed is the current one. The model does not move on to the second: it reads
    // null and signals once.
    first->remove(first);
    EXPECT_EQ(model.currentSnapshot(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.snapshots()->count(), 1);

    // With the first snapshot gone, row 0 holds the model of the second.
    auto* second = qvariant_cast<SnapshotModel*>(
        model.snapshots()->model()->index(0, 0).data(SnapshotItemModel::ModelDataRole));
    model.setCurrentSnapshot(second);
    // Setting the same model again is silent: one signal from the removal and one from the first
    // call make 2.
    model.setCurrentSnapshot(second);
    EXPECT_EQ(changed.count(), 2);
    poitest::flushDeletes();
}

TEST_F(PointOfInterestModelsTest, TagsAreWrittenBackWhole)
{
    struct Case
    {
        const char* name;
        QStringList start;
        bool add;
        QString tag;
        QStringList expected;
    };
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // Tags form a plain list, not a set: adding "a" to {a} gives {a, a}, and removing "a" from {a,
    // b, a} takes the first one only, leaving {b, a}.
    const Case cases[] = {
        {"add new", {a}, true, b, {a, b}},
        {"add twice", {a}, true, a, {a, a}},
        {"remove one of two", {a, b, a}, false, a, {b, a}},
        {"remove absent", {a}, false, b, {a}},
        {"remove is case-sensitive", {a}, false, QStringLiteral("A"), {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointOfInterest poi(QStringLiteral("t"));
        poi.setTags(c.start);
        PointOfInterestModel model(&poi);
        // Both spies are made after the starting tags are set, so they count the model's write
        // alone.
        QSignalSpy written(&poi, &IPointOfInterest::tagsChanged);
        QSignalSpy relayed(&model, &PointOfInterestModel::tagsChanged);
        c.add ? model.addTag(c.tag) : model.removeTag(c.tag);
        EXPECT_EQ(model.tags(), c.expected);
        // One write is expected in every case, also when removing an absent tag leaves the list
        // equal to what it was.
        EXPECT_EQ(written.count(), 1);
        EXPECT_EQ(relayed.count(), 1);
    }
}

TEST_F(PointOfInterestModelsTest, RemovedPointReadsDefaultsAndIgnoresWrites)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    // Values unlike the defaults are set first, so that enabled and None read after the removal
    // cannot be left over from the point.
    poi->setEnabled(false);
    poi->setCriticality(Criticality::Critical);
    PointOfInterestModel model(poi);
    QSignalSpy removed(&model, &PointOfInterestModel::removed);
    QSignalSpy named(&model, &PointOfInterestModel::nameChanged);
    model.setName(QStringLiteral("Dent"));
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(model.name(), QStringLiteral("Dent"));

    model.remove();
    EXPECT_EQ(removed.count(), 1);
    // The model lets go of the point within `remove()`, before the deferred deletion runs.
    EXPECT_EQ(model.poi(), nullptr);
    EXPECT_EQ(model.name(), QString());
    EXPECT_EQ(model.id(), QString());
    EXPECT_TRUE(model.enabled());
    EXPECT_EQ(model.criticality(), Criticality::None);
    EXPECT_TRUE(model.tags().isEmpty());
    // With no point behind the model, writes are dropped and a second `remove()` emits nothing, so
    // the count stays 1.
    model.addTag(QStringLiteral("x"));
    model.setName(QStringLiteral("x"));
    model.remove();
    EXPECT_EQ(removed.count(), 1);
    // The snapshot list keeps its row at this stage; the deferred deletions have not run yet.
    EXPECT_EQ(model.snapshots()->count(), 1);
    poitest::flushDeletes();
    EXPECT_EQ(model.image(), QString());
}

TEST_F(PointOfInterestModelsTest, NullPointGivesAnEmptyModel)
{
    PointOfInterestModel model(nullptr);
    EXPECT_EQ(model.currentSnapshot(), nullptr);
    EXPECT_EQ(model.snapshots()->count(), 0);
    EXPECT_TRUE(model.enabled());
    // The write has no point to go to and is dropped, so the name still reads empty.
    model.setName(QStringLiteral("x"));
    EXPECT_EQ(model.name(), QString());
}

} // namespace
