/*
 * Checks the models that show snapshots: one snapshot's model, the item model and its sorted
 * proxy, and the lists for chosen snapshots and for all points of a manager. Tests change a
 * snapshot, its picture or its point and then look at the signals and at the ids views load
 * pictures by. Those ids begin with a counter that grows when the shown content changes, which
 * makes a view ask again. Pictures may also arrive late, from a feed that answers on
 * `reconstruct()`. Some tests delete the data under a living model, which must then read empty
 * values.
 */
#include "PoiFixture.h"

#include <poiviewmodel/SnapshotListModel.h>

#include <missionfakes/TestSnapshotFeed.h>
#include <missionfixtures/FlightGenerator.h>

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// The feed serves snapshots made by `fedSnapshot()`; tests of a feed that has no frame to give use
// one of their own.
class SnapshotModelsTest : public ::testing::Test, protected poitest::Fixture
{
protected:
    void TearDown() override
    {
        // Testers go first, then the deferred deletions run, while the manager and the feed still
        // exist.
        testers.clear();
        poitest::flushDeletes();
    }

    /// A snapshot of `poi` whose picture comes from the test's feed once it
    /// is asked for (`reconstruct`), as a new point's comes from the video.
    Snapshot* fedSnapshot(PointOfInterest* poi, const QString& id, IPicture* picture)
    {
        auto* snapshot = new Snapshot(id, picture);
        poi->addSnapshot(snapshot);
        QImage frame(40, 30, QImage::Format_RGB32);
        frame.fill(Qt::darkGreen);
        // The frame is set before the snapshot can ask, and attaching the feed delivers nothing by
        // itself: the picture changes when a test calls `reconstruct()`.
        videoFeed.setVideoFrame(frame);
        snapshot->setFeed(&videoFeed);
        return snapshot;
    }

    // A member and not a local of the helper, because the snapshot keeps using it after
    // `fedSnapshot()` has returned.
    TestSnapshotFeed videoFeed;
};

// Gives the texts of one column in the proxy's sorted order; column 1 holds the point's name.
QStringList proxyColumn(const QAbstractItemModel* proxy, int column)
{
    QStringList values;
    for (int row = 0; row < proxy->rowCount(); ++row)
        values.append(proxy->index(row, column).data().toString());
    return values;
}

TEST_F(SnapshotModelsTest, ListAddsOnceRemovesAndDeletesItsModels)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 2);
    SnapshotListModel list;
    watch(list.model());
    watch(list.proxy());
    QSignalSpy count(&list, &SnapshotListModel::countChanged);
    QSignalSpy added(&list, &SnapshotListModel::snapshotAdded);

    ISnapshot* first = poi->snapshots().at(0);
    list.addSnapshot(first, poi);
    // The repeated snapshot gets no second row and no `snapshotAdded`, yet `countChanged` is
    // emitted for each call: three calls, count 2, three signals.
    list.addSnapshot(first, poi);
    list.addSnapshot(poi->snapshots().at(1), poi);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(count.count(), 3);
    EXPECT_EQ(added.count(), 2);

    // The guarded pointer turns null when the row's model is deleted, which shows that the list
    // owns it and deletes it inside `removeSnapshot()`, without waiting for deferred deletions.
    QPointer<SnapshotModel> model = qvariant_cast<SnapshotModel*>(added.at(0).at(0));
    list.removeSnapshot(first);
    list.removeSnapshot(first);
    EXPECT_TRUE(model.isNull());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.proxy()->rowCount(), 1);
    // Both removals signal, the second one too though it finds nothing: 3 + 2 = 5.
    EXPECT_EQ(count.count(), 5);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    // Clearing empties the list without `countChanged`, so the number stays at 5; whoever shows
    // the count is not told by that signal.
    EXPECT_EQ(count.count(), 5);
    // Clearing a list that is already empty has to be harmless.
    list.clear();
}

TEST_F(SnapshotModelsTest, SnapshotAddedComesBeforeTheRowsAreInserted)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    SnapshotItemModel model;
    QStringList order;
    // Both handlers run directly inside the emitting call, so the list records the true order of
    // emission.
    QObject::connect(&model, &SnapshotItemModel::snapshotAdded, [&] { order << QStringLiteral("snapshotAdded"); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { order << QStringLiteral("rowsInserted"); });
    model.addSnapshot(poi->snapshots().first(), poi);
    EXPECT_EQ(order, (QStringList{QStringLiteral("snapshotAdded"), QStringLiteral("rowsInserted")}));
}

TEST_F(SnapshotModelsTest, ItemModelCells)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p7"), QStringLiteral("Crack"), 1);
    // The cast is unchecked and holds because the fixture creates its snapshots as `Snapshot`.
    auto* snapshot = static_cast<Snapshot*>(poi->snapshots().first());
    snapshot->setLogTime(Time(1500, msec, true));
    SnapshotItemModel model;
    model.addSnapshot(snapshot, poi);
    const QModelIndex cell = model.index(0, 0);
    auto* row = qvariant_cast<SnapshotModel*>(cell.data(SnapshotItemModel::ModelDataRole));
    ASSERT_NE(row, nullptr);
    // The log time of 1500 ms is given in seconds, as 1.5.
    EXPECT_EQ(cell.data(SnapshotItemModel::TimeRole).toDouble(), 1.5);
    // The id is made of the change counter, the snapshot's id and the kind. The counter is 0 as
    // nothing has changed since the model was made, and "p7-s0" is the id the fixture gives the
    // point's first snapshot.
    EXPECT_EQ(cell.data(SnapshotItemModel::ImageRole).toString(), QStringLiteral("0/p7-s0/image"));
    EXPECT_EQ(cell.data(SnapshotItemModel::TileRole).toString(), QStringLiteral("0/p7-s0/tile"));
    EXPECT_EQ(cell.data(SnapshotItemModel::TextRole).toString(), QStringLiteral("Crack"));
    EXPECT_FALSE(cell.data(Qt::DisplayRole).isValid());
    // Column 1 gives the point's name, here even for the edit role, and column 2 the point's id;
    // column 0 answers the model's own roles and nothing for display.
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("Crack"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("p7"));

    veldratest::LogCapture log;
    const QModelIndex any = model.index(0, 0);
    struct Bad
    {
        int row;
        int column;
    };
    // Indexes the model would not hand out, built through another model.
    QStandardItemModel shape(3, 5);
    // The three cases are an index that is invalid altogether, row 1 where only row 0 exists, and
    // column 3, just past the last column.
    for (const Bad bad : {Bad{-1, 0}, Bad{1, 0}, Bad{0, 3}}) {
        const QModelIndex foreign = bad.row < 0 ? QModelIndex() : shape.index(bad.row, bad.column);
        EXPECT_FALSE(model.data(foreign, SnapshotItemModel::TextRole).isValid());
    }
    // Each refused index leaves one debug message, so three are expected and the valid reads add
    // none.
    EXPECT_EQ(log.find(QtDebugMsg, QStringLiteral("SnapshotItemModel Error")).size(), 3);
    EXPECT_TRUE(any.isValid());
}

TEST_F(SnapshotModelsTest, SnapshotModelReadsThroughAndRelays)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    auto* snapshot = static_cast<Snapshot*>(poi->snapshots().first());
    SnapshotModel model(snapshot, poi);
    QSignalSpy image(&model, &SnapshotModel::imageChanged);
    QSignalSpy text(&model, &SnapshotModel::textChanged);
    QSignalSpy comment(&model, &SnapshotModel::commentChanged);
    QSignalSpy current(&model, &SnapshotModel::currentChanged);

    // A new image moves the counter in the id from 0 to 1, so a view that loads by id sees a new
    // address.
    static_cast<Picture*>(snapshot->picture())->setImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(image.count(), 1);
    EXPECT_EQ(model.imageId(), QStringLiteral("1/p-s0/image"));
    // The text is the point's name, so renaming the point is what makes the snapshot's model
    // signal it.
    poi->setName(QStringLiteral("Dent"));
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(model.text(), QStringLiteral("Dent"));
    model.setComment(QStringLiteral("rust"));
    EXPECT_EQ(comment.count(), 1);
    EXPECT_EQ(snapshot->comment(), QStringLiteral("rust"));
    model.setCurrent(true);
    // Setting the same value again emits nothing.
    model.setCurrent(true);
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(model.enabled());

    // The snapshot is deleted directly under the living model, which must notice: ids read empty,
    // the time reads 0, and writing or removing does nothing.
    delete snapshot;
    EXPECT_EQ(model.imageId(), QString());
    EXPECT_EQ(model.snapshotId(), QString());
    EXPECT_EQ(model.logTime(), 0.0);
    model.setComment(QStringLiteral("x"));
    model.remove();
    delete poi;
    EXPECT_EQ(model.text(), QString());
    // Without its snapshot and point this model reads disabled, whereas `PointOfInterestModel`
    // without a point reads enabled.
    EXPECT_FALSE(model.enabled());
}

// The picture views open context pictures themselves: they are given only
// those that are regular files of bounded size, never a pipe or a device.
TEST_F(SnapshotModelsTest, ContextPicturesAreGivenOnlyWhenRegularFilesUnderTheCap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    // Three bytes cannot be a real PNG, yet the file is expected to be given: the kind and size of
    // the file decide, not its content.
    ASSERT_TRUE(veldratest::makeFileOfSize(at("c1.png"), 3));
    // One byte over the cap, the smallest size that has to be left out.
    ASSERT_TRUE(veldratest::makeFileOfSize(at("large.png"), Picture::MaxFileSize + 1));
    QStringList pictures{at("c1.png"), at("large.png"), at("gone.png")};
    // Adds one path for each hostile kind the helper library knows, so a kind added there is
    // covered here too.
    for (const veldratest::Hostile kind : veldratest::AllHostile) {
        pictures << at(veldratest::hostileName(kind));
        ASSERT_TRUE(veldratest::makeHostile(pictures.last(), kind));
    }

    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    auto* snapshot = static_cast<Snapshot*>(poi->snapshots().first());
    snapshot->setContextPictures(pictures);
    SnapshotModel model(snapshot, poi);
    EXPECT_EQ(model.contextPictures(), QStringList({at("c1.png")}));
}

TEST_F(SnapshotModelsTest, ZoomAndPanRenewTheImageButNotTheTile)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    auto* snapshot = static_cast<Snapshot*>(poi->snapshots().first());
    SnapshotModel model(snapshot, poi);
    QSignalSpy image(&model, &SnapshotModel::imageChanged);
    const PictureProperties* properties = snapshot->picture()->properties();

    // Zoom 2 showing the view's point (0.75, 0.25) in the middle, then a pan
    // at the same zoom that shows the view's top-left corner there.
    model.picture()->setZoom(2, QPointF(0.75, 0.25));
    EXPECT_EQ(properties->zoom(), 2.0);
    // The offset is the top-left corner of the visible part, as a fraction of the picture. At zoom
    // 2 that part is half as wide and high, so centring 0.75 and 0.25 puts the corner at 0.75 -
    // 0.25 = 0.5 and 0.25 - 0.25 = 0.
    EXPECT_EQ(properties->offset(), QPointF(0.5, 0.0));
    model.picture()->setZoom(2, QPointF(0, 0));
    // The point is given in the current view, not in the picture: the view's corner lies at (0.5,
    // 0), and centring it gives 0.5 - 0.25 = 0.25 and 0 - 0.25 = -0.25. Offsets may be negative;
    // the view is not held inside the picture.
    EXPECT_EQ(properties->offset(), QPointF(0.25, -0.25));
    // The view's own middle at the same zoom changes nothing, so the third call is silent and the
    // image has signalled twice.
    model.picture()->setZoom(2, QPointF(0.5, 0.5));
    EXPECT_EQ(image.count(), 2);
    EXPECT_EQ(model.imageId(), QStringLiteral("2/p-s0/image"));
    // The tile shows the whole picture whatever the zoom, so its counter stays at 0 and the views
    // need not load it again.
    EXPECT_EQ(model.tileId(), QStringLiteral("0/p-s0/tile"));
    // A new image changes both, and each counter moves on from its own value: 2 to 3 for the
    // image, 0 to 1 for the tile.
    static_cast<Picture*>(snapshot->picture())->setImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(model.imageId(), QStringLiteral("3/p-s0/image"));
    EXPECT_EQ(model.tileId(), QStringLiteral("1/p-s0/tile"));
}

// Contrast and brightness change what the image and the tile show: both ids
// are renewed, so that the views ask again.
TEST_F(SnapshotModelsTest, ColourChangesRenewTheImageAndTheTile)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"), 1);
    auto* snapshot = static_cast<Snapshot*>(poi->snapshots().first());
    SnapshotModel model(snapshot, poi);
    QSignalSpy image(&model, &SnapshotModel::imageChanged);
    model.picture()->setBrightness(-40);
    EXPECT_EQ(model.tileId(), QStringLiteral("1/p-s0/tile"));
    EXPECT_EQ(model.imageId(), QStringLiteral("1/p-s0/image"));
    model.picture()->setContrast(2);
    EXPECT_EQ(model.tileId(), QStringLiteral("2/p-s0/tile"));
    // The contrast is already 2, so no third signal follows the ones for brightness and contrast.
    model.picture()->setContrast(2);
    EXPECT_EQ(image.count(), 2);
}

// One state of a snapshot's picture with what the model must say about it. An empty note together
// with `shown` false means that the picture may still come.
struct ShownCase
{
    const char* name;
    /// Gives the point a snapshot in that state.
    Snapshot* (*make)(PointOfInterest* poi, const QDir& folder);
    bool shown;
    const char* note;
};

// Lets GoogleTest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const ShownCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureShownTest : public SnapshotModelsTest, public ::testing::WithParamInterface<ShownCase>
{
};

// Views ask for a picture only when there is one to show, and say why not
// otherwise, once it will not come.
TEST_P(PictureShownTest, ViewsAskOnlyForAPictureThereIs)
{
    const ShownCase c = GetParam();
    // Lives until the end of the test, so the file a case writes is still there when the model
    // looks at it.
    QTemporaryDir dir;
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"));
    Snapshot* snapshot = c.make(poi, QDir(dir.path()));
    SnapshotModel model(snapshot, poi);
    EXPECT_EQ(model.pictureShown(), c.shown);
    EXPECT_EQ(model.pictureNote(), QString::fromUtf8(c.note));
}

Snapshot* withPicture(PointOfInterest* poi, const QDir&)
{
    return poitest::Fixture::addSnapshot(poi, QStringLiteral("shown"));
}

// The picture object exists but holds no image, and no feed has answered yet, so the model has
// nothing to show and no reason to give.
Snapshot* awaiting(PointOfInterest* poi, const QDir&)
{
    auto* snapshot = new Snapshot(QStringLiteral("awaiting"), new Picture());
    poi->addSnapshot(snapshot);
    return snapshot;
}

Snapshot* answeredWithout(PointOfInterest* poi, const QDir&)
{
    TestSnapshotFeed feed;
    auto* snapshot = new Snapshot(QStringLiteral("answered"), new Picture());
    poi->addSnapshot(snapshot);
    snapshot->setFeed(&feed);
    // The feed was given no frame, so its answer brings no picture. The answer has to arrive
    // within this call, since the feed is a local of this function.
    snapshot->reconstruct();
    return snapshot;
}

Snapshot* tooLarge(PointOfInterest* poi, const QDir& folder)
{
    const QString file = folder.filePath(QStringLiteral("huge.png"));
    auto* picture = new Picture;
    // The file holds a header only, so `setImageFile()` must accept it without decoding.
    // `ADD_FAILURE` stands where an assertion would be usual, because the fatal assertions of
    // GoogleTest return without a value and this function has to return a snapshot.
    if (!missionfixtures::writePngHeaderOnly(file, QSize(60000, 60000)) || !picture->setImageFile(file))
        ADD_FAILURE() << "no picture file of 60000 × 60000 pixels";
    auto* snapshot = new Snapshot(QStringLiteral("huge"), picture);
    poi->addSnapshot(snapshot);
    return snapshot;
}

// A null snapshot is a valid state for the model: it reads as having no picture for good.
Snapshot* gone(PointOfInterest*, const QDir&)
{
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    States, PictureShownTest,
    ::testing::Values(ShownCase{"Loaded", withPicture, true, ""}, ShownCase{"Awaited", awaiting, false, ""},
                      ShownCase{"AnsweredWithoutPicture", answeredWithout, false, "No picture"},
                      ShownCase{"TooLarge", tooLarge, false, "Too large to show: 60000 × 60000 pixels"},
                      ShownCase{"Gone", gone, false, "No picture"}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST_F(SnapshotModelsTest, SnapshotWithoutPictureHasNoPictureModel)
{
    auto* poi = addPoi(QStringLiteral("p"), QStringLiteral("P"));
    auto* snapshot = new Snapshot(QStringLiteral("bare"), nullptr);
    poi->addSnapshot(snapshot);
    SnapshotModel model(snapshot, poi);
    EXPECT_EQ(model.picture(), nullptr);
    // A snapshot with a null picture still has an image id; it is `picture()` that tells the
    // difference.
    EXPECT_EQ(model.imageId(), QStringLiteral("0/bare/image"));
}

TEST_F(SnapshotModelsTest, GlobalListFollowsPointsAndSnapshots)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PointOfInterest* apple = addPoi(QStringLiteral("1"), QStringLiteral("apple"), 1);
    addPoi(QStringLiteral("2"), QStringLiteral("cherry"), 1);
    SnapshotGlobalListModel list(&manager);
    watch(list.model());
    watch(list.proxy());
    // The two points were added before the list was made, and their snapshots are taken over at
    // construction.
    EXPECT_EQ(list.count(), 2);

    PointOfInterest* banana = addPoi(QStringLiteral("3"), QStringLiteral("Banana"), 2);
    // Announced a second time: followed once, its snapshots listed once.
    emit manager.poiAdded(banana);
    // One snapshot each for apple and cherry and two for Banana make 4, in spite of the second
    // announcement.
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.pois().size(), 3);
    // Names run in descending order here. By character codes "Banana" would come last, after
    // "apple", as capitals have the lower codes.
    EXPECT_EQ(proxyColumn(list.proxy(), 1),
              (QStringList{QStringLiteral("cherry"), QStringLiteral("Banana"), QStringLiteral("Banana"),
                           QStringLiteral("apple")}));

    // Added to the point, not to the list: the list hears of it because it follows each point, and
    // removing a snapshot reaches it the same way.
    addSnapshot(banana, QStringLiteral("3-new"));
    EXPECT_EQ(list.count(), 5);
    ISnapshot* gone = banana->snapshots().first();
    gone->remove(gone);
    EXPECT_EQ(list.count(), 4);

    // A removed point is no longer followed, and its rows go with it: no
    // row is left whose snapshot is gone.
    manager.removePoi(apple->id());
    EXPECT_EQ(list.pois().size(), 2);
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(proxyColumn(list.proxy(), 1).contains(QStringLiteral("apple")));
    poitest::flushDeletes();
    // Running the deferred deletions must not take away further rows: those of the removed point
    // had already gone.
    EXPECT_EQ(list.count(), 3);
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const auto* model = list.model()->index(row, 0).data(SnapshotItemModel::ModelDataRole).value<SnapshotModel*>();
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->snapshot()) << row;
    }
}

// Whether the picture of a snapshot may still come: until its feed answers;
// a feed that answers without a frame leaves it without picture, and the
// model says so.
TEST_F(SnapshotModelsTest, APictureIsAwaitedUntilTheFeedAnswers)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"));
    auto* waiting = new Snapshot(QStringLiteral("waiting"), new Picture());
    poi->addSnapshot(waiting);
    SnapshotModel model(waiting, poi);
    EXPECT_TRUE(model.pictureAwaited());
    QSignalSpy image(&model, &SnapshotModel::imageChanged);
    TestSnapshotFeed feed;
    waiting->setFeed(&feed);
    waiting->reconstruct();
    EXPECT_FALSE(model.pictureAwaited());
    // A lower bound only, as the exact number of signals is not part of what is promised; one is
    // enough to make views read the state again.
    EXPECT_GE(image.count(), 1);

    auto* stored = addSnapshot(poi, QStringLiteral("stored"));
    // Neither a snapshot that already has its image nor a missing one has anything to wait for.
    EXPECT_FALSE(SnapshotModel(stored, poi).pictureAwaited());
    EXPECT_FALSE(SnapshotModel(nullptr, poi).pictureAwaited());
}

// One change made below the model and the part of the row that must be reported for it. The cells
// are compared as well as the signals, so a change told without a new value fails too.
struct RowChange
{
    const char* what;
    /// Changes the snapshot of the row, or its point.
    void (*change)(Snapshot* snapshot, PointOfInterest* poi);
    /// The roles of the first column that change.
    QList<int> roles;
    /// The last column that changes (in every role past the first).
    int lastColumn;
};

// What the views of a row show comes through its cells: each change of the
// snapshot or its point is told as a change of the row's cells, and the cells
// then read the new values. A new point's picture arrives after its row is
// shown, from its feed.
class SnapshotRowChangeTest : public SnapshotModelsTest, public ::testing::WithParamInterface<RowChange>
{
};

TEST_P(SnapshotRowChangeTest, RowsTellTheirChanges)
{
    const RowChange c = GetParam();
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"));
    // Starts with an empty picture and a feed ready to fill it, so that `reconstruct()` can be one
    // of the changes.
    Snapshot* snapshot = fedSnapshot(poi, QStringLiteral("new"), new Picture());
    SnapshotListModel list;
    watch(list.model());
    watch(list.proxy());
    list.addSnapshot(snapshot, poi);
    const QModelIndex cell = list.model()->index(0, 0);
    // Keeps what each role read before the change. The loop counts through the role numbers, so a
    // new role has to lie between the first and the last to be covered.
    QMap<int, QVariant> before;
    for (int role = SnapshotItemModel::ModelDataRole; role <= SnapshotItemModel::TextRole; ++role)
        before.insert(role, cell.data(role));
    const QVariant nameBefore = list.model()->index(0, 1).data();
    // The spies are made once the row is in place, so they record what the change itself causes.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy proxyChanged(list.proxy(), &QAbstractItemModel::dataChanged);

    c.change(snapshot, poi);

    ASSERT_GE(changed.count(), 1);
    // Collects the roles of all signals together, as one change may be told in several. An empty
    // role list means "all roles" in Qt and is kept as -1.
    QSet<int> told;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex first = signal.at(0).toModelIndex();
        const QModelIndex last = signal.at(1).toModelIndex();
        EXPECT_EQ(first, cell);
        EXPECT_EQ(last.row(), 0);
        // Every signal has to cover the same columns: up to 0 when the picture or time changes, up
        // to 1 when the name does.
        EXPECT_EQ(last.column(), c.lastColumn);
        const QList<int> roles = signal.at(2).value<QList<int>>();
        for (int role : roles)
            told.insert(role);
        if (roles.isEmpty())
            told.insert(-1);
    }
    for (int role : c.roles) {
        EXPECT_TRUE(told.contains(role) || told.contains(-1)) << "role " << role << " not told";
        EXPECT_NE(cell.data(role), before.value(role)) << "role " << role;
    }
    // Column 1 shows the name, so a change said to reach it must alter its text as well.
    if (c.lastColumn == 1) {
        EXPECT_NE(list.model()->index(0, 1).data(), nameBefore);
    }
    EXPECT_GE(proxyChanged.count(), 1) << "the sorted rows the views read tell it too";
}

// A rename is the one case that reaches column 1; a picture or a time is read in column 0 alone.
// The lambdas capture nothing, which lets them convert to the plain function pointers of the
// struct.
INSTANTIATE_TEST_SUITE_P(
    Changes, SnapshotRowChangeTest,
    ::testing::Values(
        RowChange{"PictureArrives", [](Snapshot* s, PointOfInterest*) { s->reconstruct(); },
                  {SnapshotItemModel::ImageRole, SnapshotItemModel::TileRole}, 0},
        RowChange{"Moved", [](Snapshot* s, PointOfInterest*) { s->setLogTime(Time(3, sec, true)); },
                  {SnapshotItemModel::TimeRole}, 0},
        RowChange{"Renamed", [](Snapshot*, PointOfInterest* p) { p->setName(QStringLiteral("Dent")); },
                  {SnapshotItemModel::TextRole}, 1}),
    [](const ::testing::TestParamInfo<RowChange>& info) { return std::string(info.param.what); });

// A snapshot read without a picture gets one when its feed answers (a
// trajectory changed): the model follows the new picture, the views get its
// picture model, and the ids change so that they load it.
TEST_F(SnapshotModelsTest, APictureThatArrivesLaterIsFollowed)
{
    PointOfInterest* poi = addPoi(QStringLiteral("p"), QStringLiteral("Crack"));
    Snapshot* snapshot = fedSnapshot(poi, QStringLiteral("bare"), nullptr);
    SnapshotModel model(snapshot, poi);
    ASSERT_EQ(model.picture(), nullptr);
    // The property is looked up by name, as QML bindings do. If it were missing, the index would
    // be -1 and the property invalid, and the assertion below would fail.
    const QMetaProperty property = model.metaObject()->property(model.metaObject()->indexOfProperty("picture"));
    ASSERT_TRUE(property.hasNotifySignal()) << "the views read the picture model again only when told";
    // Spies on whatever signal the property declares, so the test does not depend on the signal's
    // name.
    QSignalSpy picture(&model, property.notifySignal());
    const QString tile = model.tileId();

    snapshot->reconstruct();
    ASSERT_NE(model.picture(), nullptr);
    EXPECT_EQ(picture.count(), 1);
    EXPECT_NE(model.tileId(), tile);
    // Made after the picture has arrived, so that the signals of the arrival are not counted with
    // those of the zoom.
    QSignalSpy image(&model, &SnapshotModel::imageChanged);
    model.picture()->setZoom(2, QPointF(0.5, 0.5));
    EXPECT_EQ(image.count(), 1) << "the zoom of the new picture renews the image";
    static_cast<Picture*>(snapshot->picture())->setImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(image.count(), 2);
    // A new image inside the same picture object renews the image but not the picture model, so
    // views keep the model they have.
    EXPECT_EQ(picture.count(), 1);
}

} // namespace
