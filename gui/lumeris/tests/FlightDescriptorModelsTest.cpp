/*
 * Unit tests for three layers of one GUI model stack: the model of a single flight, the table
 * model that holds one such object per row, and the list model that feeds the table from a
 * FlightDescriptorList and shows it through a sorting and filtering proxy. A test builds
 * descriptor data, wraps it in a FlightDescriptor, and reads the result back through getters,
 * roles, proxy order or counted signals. Signal counts are exact, so a redundant emission fails a
 * test just as a missing one does. Item model testers run beside the table and list models and
 * check that rows are announced correctly while flights come and go. The lists and descriptors are
 * declared before the models that read them, so they outlive them.
 */
#include "FlightListFixture.h"

#include <lumerismodel/FlightDescriptorModel.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>

#include <functional>

using namespace korv;
using namespace korv::testing;

namespace {

// ---------------------------------------------------------------------------
// One flight

TEST(FlightDescriptorModel, WithoutDescriptorEverythingIsEmptyAndInert)
{
    // The default constructor leaves the model without a descriptor. The getters must then fall
    // back to neutral values: -1 for number and count, 0.0 for duration, Unknown for phase, and
    // empty texts.
    FlightDescriptorModel model;
    EXPECT_FALSE(model.date().isValid());
    EXPECT_TRUE(model.robot().isEmpty());
    EXPECT_TRUE(model.robotType().isEmpty());
    EXPECT_TRUE(model.flightDisplay().isEmpty());
    EXPECT_EQ(model.flightNumber(), -1);
    EXPECT_EQ(model.flightCount(), -1);
    EXPECT_EQ(model.duration(), 0.0);
    EXPECT_TRUE(model.rootPath().isEmpty());
    EXPECT_TRUE(model.filesSize().isEmpty());
    EXPECT_EQ(model.phase(), FlightDescriptorModel::Unknown);
    EXPECT_FALSE(model.canUseCartiva());
    EXPECT_FALSE(model.debugFileMissing());

    // The spies are attached before the setters and actions run. Without a descriptor there is
    // nothing to edit and no uuid to send, so the calls must return without storing a value or
    // emitting one of these signals.
    QSignalSpy modified(&model, &FlightDescriptorModel::modified);
    QSignalSpy opened(&model, &FlightDescriptorModel::openFlight);
    QSignalSpy clicked(&model, &FlightDescriptorModel::clickedFlight);
    model.setInspectionName(QStringLiteral("Bridge"));
    model.setFlightCount(3);
    model.open();
    model.clicked();
    model.import();
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(model.inspectionName().isEmpty());
}

// Sets raw values on the data and checks the form in which the model hands them out, including the
// units, the composed display text and the folder taken from the file paths.
TEST(FlightDescriptorModel, ReadsTheDescriptorData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A real file is needed because debugFileMissing() looks at the disk. An empty one is enough
    // to count as present.
    const QString present = dir.filePath(QStringLiteral("debug.kvn"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FlightDescriptorData data = flightData(QStringLiteral("u1"), DroneSpecType::Tarvo3, 0);
    // The duration goes in as 2.5 milliseconds and comes out in seconds, hence the 0.0025 expected
    // below.
    data.setDuration(Time(2.5, msec, true));
    data.setFlightLogFilePath(QStringLiteral("/flights/u1/flight.kvn"));
    data.setEkvoFilePath(QStringLiteral("/flights/u1/u1.ekvo"));
    // The size text uses units of 1024 bytes: 1536 / 1024 = 1.5, shown as "1.5 KB".
    data.setFlightFilesSize(1536);
    data.setPhase(2);
    // Inspection, flight name and number are joined with " - ", and the number gets a "#": "Bridge
    // - North - #4".
    data.setMission(QStringLiteral("Bridge"), QStringLiteral("North"), 4, data.dateTime());
    data.setDebugFilesPaths({present});
    FlightDescriptor descriptor(data);
    FlightDescriptorModel model(&descriptor, nullptr);

    EXPECT_EQ(model.uuid(), QStringLiteral("u1"));
    EXPECT_EQ(model.date(), data.dateTime());
    EXPECT_EQ(model.robotType(), QStringLiteral("Tarvo 3"));
    EXPECT_EQ(model.robot(), QStringLiteral("Tarvo 3"));
    EXPECT_DOUBLE_EQ(model.duration(), 0.0025);
    EXPECT_EQ(model.log(), QStringLiteral("/flights/u1/flight.kvn"));
    EXPECT_EQ(model.rootPath(), QStringLiteral("/flights/u1"));
    EXPECT_EQ(model.filesSize(), QStringLiteral("1.5 KB"));
    EXPECT_EQ(model.flightDisplay(), QStringLiteral("Bridge - North - #4"));
    // No video is set in this test: flightData gives a flight a video unless its fourth argument
    // is false.
    EXPECT_TRUE(model.hasVideo());
    EXPECT_EQ(model.phase(), FlightDescriptorModel::HandHeld);
    EXPECT_FALSE(model.debugFileMissing());

    // One missing path is enough to raise the flag, even beside one that exists. The edit is made
    // in place and nothing is notified, so the model has to work out the answer at the call and
    // not keep an earlier one.
    descriptor.editFlight().setDebugFilesPaths({present, dir.filePath(QStringLiteral("gone.kvn"))});
    EXPECT_TRUE(model.debugFileMissing());
}

// The picture view opens the thumbnail itself: it is given only a regular
// file of bounded size, never a pipe or a device that would hold it.
TEST(FlightDescriptorModel, ThumbnailIsGivenOnlyWhenARegularFileUnderTheCap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    ASSERT_TRUE(veldratest::makeFileOfSize(at("thumb.jpg"), 4));
    // One byte over the limit is the smallest size that must be refused. Building it from
    // MaxThumbnailSize keeps the test valid if the limit changes.
    ASSERT_TRUE(veldratest::makeFileOfSize(at("large.jpg"), FlightDescriptorModel::MaxThumbnailSize + 1));

    FlightDescriptor descriptor(flightData(QStringLiteral("u1"), DroneSpecType::Tarvo3, 0));
    FlightDescriptorModel model(&descriptor, nullptr);
    // The path is swapped through editFlight() with no notification, so each thumbnail() call must
    // judge the path as it stands then.
    descriptor.editFlight().setThumbnailFilePath(at("thumb.jpg"));
    EXPECT_EQ(model.thumbnail(), at("thumb.jpg"));
    descriptor.editFlight().setThumbnailFilePath(at("large.jpg"));
    EXPECT_EQ(model.thumbnail(), QString());
    // All kinds are tried under the same path, one after the other. The ASSERT stops the test if a
    // kind cannot be made, as the check after it would otherwise pass for a path that holds
    // nothing, and the trace names the kind in a failure.
    for (const veldratest::Hostile kind : veldratest::AllHostile) {
        SCOPED_TRACE(veldratest::hostileName(kind));
        ASSERT_TRUE(veldratest::makeHostile(at("hostile.jpg"), kind));
        descriptor.editFlight().setThumbnailFilePath(at("hostile.jpg"));
        EXPECT_EQ(model.thumbnail(), QString());
    }
}

// The delete button's tool tip counts what a removal deletes of the flight's
// own files: the files and links its descriptor names, each once; never a
// folder it names (a folder goes only when left empty), nor a path where
// nothing is.
TEST(FlightDescriptorModel, RemovalTextCountsOnlyTheFilesItDeletes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto at = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    // The files, folders and link are made for real, because what counts depends on what the disk
    // holds at each path.
    for (const char* name : {"flight.kvn", "video.mp4"})
        ASSERT_TRUE(veldratest::makeFileOfSize(at(name), 4));
    for (const char* name : {"DCIM", "snapshots"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(name)));
    // The link points at video.mp4 but is an entry of its own, so removing it is counted as one
    // file.
    ASSERT_TRUE(QFile::link(at("video.mp4"), at("bag.link")));

    // One row of the table: `set` fills in the paths under test, and `counted` is the part of the
    // tool tip that should result. The lambdas capture `at` and `dir` by reference, which is fine
    // as long as the table is used inside this test.
    struct Case
    {
        const char* name;
        std::function<void(FlightDescriptorData&)> set;
        const char* counted; // null: no recorded file is named
    };
    const Case cases[] = {
        {"a log and a video",
         [&](FlightDescriptorData& d) {
             // Two different existing files in two different fields add up to 2, which gives the
             // plural wording with a number.
             d.setFlightLogFilePath(at("flight.kvn"));
             d.setVideoFilesPaths({at("video.mp4")});
         },
         "its 2 recorded files"},
        {"a log, a debug folder and a thumbnail folder",
         [&](FlightDescriptorData& d) {
             // Three paths are named but two are folders, so one file is left, and the text for
             // one carries no number.
             d.setFlightLogFilePath(at("flight.kvn"));
             d.setDebugFilesPaths({at("DCIM")});
             d.setThumbnailFilePath(at("snapshots"));
         },
         "its recorded file"},
        {"only folders",
         [&](FlightDescriptorData& d) {
             // With folders alone the count is zero, and the whole phrase drops out of the text
             // instead of reading "0".
             d.setDebugFilesPaths({at("DCIM"), dir.path()});
             d.setThumbnailFilePath(at("snapshots"));
         },
         nullptr},
        {"one file named twice",
         [&](FlightDescriptorData& d) {
             // The same path in the video and thermal video fields must count once, so duplicates
             // are removed across fields and not just inside one list.
             d.setVideoFilesPaths({at("video.mp4")});
             d.setThermalVideoFilePath(at("video.mp4"));
         },
         "its recorded file"},
        {"a link and a path where nothing is",
         [&](FlightDescriptorData& d) {
             // The link exists and counts; gone.kvn was never created and does not. The total is
             // 1.
             d.setObcBagFilePath(at("bag.link"));
             d.setFlightLogFilePath(at("gone.kvn"));
         },
         "its recorded file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightDescriptorData data = flightData(QStringLiteral("u1"), DroneSpecType::Tarvo3, 0);
        // No file is created at this path, yet the text expected in all cases starts with "its
        // flight file". The flight file is named on its own and is not part of the recorded file
        // count.
        data.setEkvoFilePath(at("u1.ekvo"));
        c.set(data);
        FlightDescriptor descriptor(data);
        FlightDescriptorModel model(&descriptor, nullptr);
        // The recorded files sit between two fixed phrases. A count of two gives "its flight file,
        // its 2 recorded files, its snapshot pictures and map files"; a null `counted` takes out
        // the middle phrase together with its comma. Only this part is compared, so the words
        // around it may change.
        const QString expected = QStringLiteral("its flight file, %1its snapshot pictures and map files")
                                     .arg(c.counted ? QLatin1String(c.counted) + QStringLiteral(", ") : QString());
        EXPECT_TRUE(model.removalText().contains(expected)) << model.removalText().toStdString();
    }
}

TEST(FlightDescriptorModel, PhaseNumbersMapToPhases)
{
    // 0 to 2 are the known phases. 3 and -1 lie just outside on either side and must give Unknown,
    // not be cast to an enum value that does not exist.
    const std::pair<int, FlightDescriptorModel::Phase> cases[] = {
        {0, FlightDescriptorModel::Idle},     {1, FlightDescriptorModel::Flight},
        {2, FlightDescriptorModel::HandHeld}, {3, FlightDescriptorModel::Unknown},
        {-1, FlightDescriptorModel::Unknown},
    };
    for (const auto& [number, phase] : cases) {
        FlightDescriptorData data(QStringLiteral("u"));
        data.setPhase(number);
        FlightDescriptor descriptor(data);
        EXPECT_EQ(FlightDescriptorModel(&descriptor, nullptr).phase(), phase) << number;
    }
}

// Fixes which changes of the descriptor the model passes on as signals and which can only be seen
// by reading the getter again.
TEST(FlightDescriptorModel, RelaysTheDescriptorButNeverLidarOrIsMapping)
{
    FlightDescriptor descriptor(flightData(QStringLiteral("u1"), DroneSpecType::Tarvo2, 0));
    FlightDescriptorModel model(&descriptor, nullptr);
    QSignalSpy importState(&model, &FlightDescriptorModel::importStateChanged);
    QSignalSpy map(&model, &FlightDescriptorModel::hasMapChanged);
    QSignalSpy radiation(&model, &FlightDescriptorModel::hasRadiationChanged);
    QSignalSpy thermal(&model, &FlightDescriptorModel::hasThermalChanged);
    QSignalSpy mapping(&model, &FlightDescriptorModel::mappingInProgressChanged);
    QSignalSpy lidar(&model, &FlightDescriptorModel::hasLidarChanged);
    QSignalSpy isMapping(&model, &FlightDescriptorModel::isMappingChanged);

    // Two changes of state, to Importing and then to Imported, account for the two
    // importStateChanged signals expected below.
    descriptor.setImportState(FlightDescriptor::Importing);
    EXPECT_TRUE(model.importing());
    descriptor.setImportState(FlightDescriptor::Imported);
    EXPECT_TRUE(model.imported());
    EXPECT_FALSE(model.importing());
    // editFlight() gives direct access to the data, so all five flags are set first and
    // notifyDataChanged() then announces them together. That one call yields a single signal each
    // for map, radiation and thermal.
    FlightDescriptorData& data = descriptor.editFlight();
    data.setHasMap(true);
    data.setHasRadiation(true);
    data.setHasThermal(true);
    data.setHasLidar(true);
    data.setIsMapping(true);
    descriptor.notifyDataChanged();
    // This flag is set on the descriptor itself and not in the flight data, so it needs no
    // notifyDataChanged() after it.
    descriptor.setMappingInProgress(true);

    EXPECT_EQ(importState.count(), 2);
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(radiation.count(), 1);
    EXPECT_EQ(thermal.count(), 1);
    EXPECT_EQ(mapping.count(), 1);
    // The lidar and mapping getters return the new values although their signals stay at zero.
    // Code that waits for hasLidarChanged or isMappingChanged would miss this change.
    EXPECT_TRUE(model.hasLidar());
    EXPECT_TRUE(model.isMapping());
    EXPECT_TRUE(model.mappingInProgress());
    EXPECT_EQ(lidar.count(), 0);
    EXPECT_EQ(isMapping.count(), 0);
}

// Two different rules: setSelected compares with the current value and stays silent when nothing
// changes, while the mission setters emit `modified` on each call, even when the value is the
// same.
TEST(FlightDescriptorModel, SelectionEmitsOnChangeFlightEditsEveryTime)
{
    FlightDescriptor descriptor(flightData(QStringLiteral("u1"), DroneSpecType::Tarvo3, 0));
    FlightDescriptorModel model(&descriptor, nullptr);
    QSignalSpy modified(&model, &FlightDescriptorModel::modified);
    QSignalSpy selected(&model, &FlightDescriptorModel::selectedChanged);

    // A new model is not selected, so setting false is no change. Of the two calls with true
    // below, only the first one emits.
    model.setSelected(false);
    EXPECT_EQ(selected.count(), 0);
    model.setSelected(true);
    model.setSelected(true);
    EXPECT_EQ(selected.count(), 1);

    model.setInspectionName(QStringLiteral("Bridge"));
    model.setInspectionName(QStringLiteral("Bridge"));
    model.setFlightName(QStringLiteral("North"));
    model.setFlightNumber(7);
    model.setFlightNumber(7);
    model.setFlightCount(9);
    model.setFlightCount(9);
    // Two calls for the inspection, one for the flight name, two for the number and two for the
    // count: 2 + 1 + 2 + 2 = 7.
    EXPECT_EQ(modified.count(), 7);
    const FlightDescriptorData& data = descriptor.flight();
    EXPECT_EQ(data.inspectionName(), QStringLiteral("Bridge"));
    EXPECT_EQ(data.flightName(), QStringLiteral("North"));
    EXPECT_EQ(data.flightNumber(), 7);
    EXPECT_EQ(data.flightCount(), 9);
    // None of the setters above takes a date; after the edits the mission date must still match
    // the flight's own date.
    EXPECT_EQ(data.missionDate(), data.dateTime());
}

// The actions only have to announce themselves. Import, remove, open and map send the uuid as
// their first argument, whereas a click sends a pointer to the model itself.
TEST(FlightDescriptorModel, ActionsCarryTheUuid)
{
    FlightDescriptor descriptor(flightData(QStringLiteral("u1"), DroneSpecType::Tarvo3, 0));
    FlightDescriptorModel model(&descriptor, nullptr);
    QSignalSpy imported(&model, &FlightDescriptorModel::importFlight);
    QSignalSpy removed(&model, &FlightDescriptorModel::removeFlight);
    QSignalSpy opened(&model, &FlightDescriptorModel::openFlight);
    QSignalSpy mapped(&model, &FlightDescriptorModel::mapFlight);
    QSignalSpy clicked(&model, &FlightDescriptorModel::clickedFlight);
    model.import();
    model.remove();
    model.open();
    model.map();
    model.clicked();
    for (QSignalSpy* spy : {&imported, &removed, &opened, &mapped}) {
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toString(), QStringLiteral("u1"));
    }
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<FlightDescriptorModel*>(), &model);
}

// One firmware text and whether it allows the use of Cartiva.
struct CartivaCase
{
    const char* firmware;
    bool allowed;
};

// Empty on purpose: TEST_P needs a fixture class that carries the parameter type, and there is
// nothing to set up.
class CanUseCartiva : public ::testing::TestWithParam<CartivaCase>
{
};

TEST_P(CanUseCartiva, ComparesTheFirmwareVersionAsText)
{
    FlightDescriptorData data(QStringLiteral("u"));
    data.editRobot()->editRobot()->setFirmwareVersion(QString::fromLatin1(GetParam().firmware));
    FlightDescriptor descriptor(data);
    EXPECT_EQ(FlightDescriptorModel(&descriptor, nullptr).canUseCartiva(), GetParam().allowed);
}

// "22-20" is allowed and "22-19" is not, so the limit lies between them in text order. That limit
// alone does not explain the table: "2023.05.1" sorts before "22-19", since '0' comes before '2'
// at the second character, and is still allowed, while "2023.5" is not. The texts starting with
// 2023 therefore depend on a rule of their own, which a change to the comparison must keep. An
// empty version is refused.
INSTANTIATE_TEST_SUITE_P(Versions, CanUseCartiva,
                         ::testing::Values(CartivaCase{"2023.05.1", true}, CartivaCase{"22-20", true},
                                           CartivaCase{"22-19", false}, CartivaCase{"21-99", false},
                                           CartivaCase{"", false}, CartivaCase{"2023.5", false},
                                           // Plain text: "3" sorts after "22-19".
                                           CartivaCase{"3", true}));

// ---------------------------------------------------------------------------
// The item model

TEST(FlightDescriptorItemModel, ColumnsRolesAndGet)
{
    FlightDescriptorList list;
    FlightDescriptorData data = flightData(QStringLiteral("u1"), DroneSpecType::Tarvo2, 5);
    // An empty flight name and the number -1 leave the inspection as the only part to show, which
    // is why both columns 5 and 6 read "Bridge" below.
    data.setMission(QStringLiteral("Bridge"), QString(), -1, data.dateTime());
    data.setLastOpenedDateTimeUtc(QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC));
    FlightDescriptor* descriptor = addFlight(list, data);
    FlightDescriptorItemModel model;
    // Attached while the model is still empty so that it watches the insertions too. In Fatal mode
    // the first breach of the item model rules aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Three calls, one row: a uuid already present is not added again, and a null descriptor is
    // not added at all.
    model.addFlight(QStringLiteral("u1"), descriptor);
    model.addFlight(QStringLiteral("u1"), descriptor);
    model.addFlight(QStringLiteral("u2"), nullptr);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 10);

    const auto at = [&](int column, int role = Qt::DisplayRole) { return model.index(0, column).data(role); };
    // 257 is Qt::UserRole + 1. Under it a cell returns the row's model object, and under 258 the
    // inspection name. Column 0 has no display text, so the object can be reached by role only.
    EXPECT_EQ(at(0, 257).value<FlightDescriptorModel*>(), model.flights().at(0));
    EXPECT_EQ(at(0, 258).toString(), QStringLiteral("Bridge"));
    EXPECT_FALSE(at(0).isValid());
    EXPECT_EQ(at(1).toDateTime(), data.dateTime());
    EXPECT_EQ(at(2, Qt::EditRole).toBool(), false);
    EXPECT_EQ(at(3).toString(), QStringLiteral("u1"));
    EXPECT_EQ(at(4).toDateTime(), data.lastOpenedDateTimeUtc());
    EXPECT_EQ(at(5).toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(at(6).toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(at(7).toBool(), true);
    EXPECT_EQ(at(8).toInt(), 2);
    EXPECT_EQ(at(9).toString(), QString());
    // Row 1 and column 10 are each one past the end, with 1 row and 10 columns, and must give an
    // invalid index.
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.index(0, 10).isValid());

    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(roles.value(257), QByteArrayLiteral("modelData"));
    EXPECT_EQ(roles.value(258), QByteArrayLiteral("inspectionName"));
    // get() returns a row as a map whose keys are the role names checked above, so renaming a role
    // also changes these keys. A row outside the table, on either side, gives an empty map.
    const QVariantMap row = model.get(0);
    EXPECT_EQ(row.value(QStringLiteral("inspectionName")).toString(), QStringLiteral("Bridge"));
    EXPECT_EQ(row.value(QStringLiteral("modelData")).value<FlightDescriptorModel*>(), model.flights().at(0));
    EXPECT_TRUE(model.get(1).isEmpty());
    EXPECT_TRUE(model.get(-1).isEmpty());
}

TEST(FlightDescriptorItemModel, RowsAreChildrenDeletedWithTheirRow)
{
    FlightDescriptorList list;
    FlightDescriptorItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy selection(&model, &FlightDescriptorItemModel::selectionChanged);
    // "a" occurs twice within one batch, so duplicates must be caught among the new entries as
    // well as against existing rows. Two rows remain.
    model.addFlights({{QStringLiteral("a"), addFlight(list, flightData(QStringLiteral("a"), DroneSpecType::Tarvo2, 0))},
                      {QStringLiteral("b"), addFlight(list, flightData(QStringLiteral("b"), DroneSpecType::Tarvo3, 1))},
                      {QStringLiteral("a"), list.flight(QStringLiteral("a"))}});
    ASSERT_EQ(model.rowCount(), 2);
    // A QPointer turns null when its object is deleted. No event loop turns in this test, so the
    // null expected after the removal proves that the row is deleted at once and not later.
    QPointer<FlightDescriptorModel> first = model.flights().at(0);
    EXPECT_EQ(first->parent(), &model);

    model.removeFlight(QStringLiteral("absent"));
    // One signal in all up to here, over the batch insertion and the removal of a uuid that is not
    // there. Removing the existing row "a" adds exactly one more, although that row was never
    // ticked.
    EXPECT_EQ(selection.count(), 1);
    model.removeFlight(QStringLiteral("a"));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(selection.count(), 2);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.hasTarvo2Flights());
    EXPECT_FALSE(model.hasTarvo3Flights());
}

// ---------------------------------------------------------------------------
// The list model

TEST(FlightDescriptorListModel, OverANullListStaysEmpty)
{
    // A null list is allowed: the models still exist and work, but hold no rows, and no operation
    // below may emit countChanged.
    FlightDescriptorListModel model(nullptr);
    // The result must be kept in a variable. It owns the testers, and if it were dropped they
    // would be destroyed before the first check.
    auto testers = testAll(model);
    QSignalSpy count(&model, &FlightDescriptorListModel::countChanged);
    model.selectAll(true);
    model.reorder();
    model.setOrdering(FlightDescriptorListModel::OrderFlightName);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.proxy()->rowCount(), 0);
    EXPECT_EQ(model.numberSelected(), 0);
    EXPECT_EQ(count.count(), 0);
}

TEST(FlightDescriptorListModel, FollowsTheListThroughEveryModel)
{
    FlightDescriptorList list;
    // This flight is in the list before the model exists, so the constructor has to take over
    // present flights as well as follow later ones.
    addFlight(list, flightData(QStringLiteral("a"), DroneSpecType::Tarvo2, 0));
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    QSignalSpy count(&model, &FlightDescriptorListModel::countChanged);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.ordering(), FlightDescriptorListModel::OrderFlightDate);

    // Two flights are added in one call and must cause one countChanged, not two. With the removal
    // of "c" further down this makes the 2 expected there.
    list.add({new FlightDescriptor(flightData(QStringLiteral("b"), DroneSpecType::Tarvo3, 2)),
              new FlightDescriptor(flightData(QStringLiteral("c"), DroneSpecType::Tarvo3, 1))});
    EXPECT_EQ(model.count(), 3);
    // Flight date is the default ordering and puts the newest first. The third argument of
    // flightData sets how late a flight is: b has 2, c has 1 and a has 0.
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"b", "c", "a"}));
    // A row is ticked first so that the removal is carried out while a selection exists.
    model.itemModel()->flights().at(2)->setSelected(true);
    list.remove(QStringLiteral("c"));
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(count.count(), 2);
    model.setOrdering(FlightDescriptorListModel::OrderFlightName);
    model.setRobotType(DroneSpecType::Tarvo2);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"a"}));
    model.setRobotType(DroneSpecType::Unknown);
    model.setFilterNotVideo(false);
    list.remove(QStringLiteral("a"));
    list.remove(QStringLiteral("b"));
    EXPECT_EQ(model.count(), 0);
}

TEST(FlightDescriptorListModel, EqualDatesKeepTheirOrderUnderFlightDate)
{
    FlightDescriptorList list;
    // Four flights share one date and differ only in the order they were added. "e" is later and
    // must come first, with the tied ones behind it in that order.
    for (const char* uuid : {"a", "b", "c", "d"})
        addFlight(list, flightData(QString::fromLatin1(uuid), DroneSpecType::Tarvo3, 0));
    addFlight(list, flightData(QStringLiteral("e"), DroneSpecType::Tarvo3, 10));
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"e", "a", "b", "c", "d"}));
    // Going to another ordering and back, then sorting once more, must give the same sequence.
    // Ties may not depend on how the rows happened to stand before the sort.
    model.setOrdering(FlightDescriptorListModel::OrderLastOpenedDate);
    model.setOrdering(FlightDescriptorListModel::OrderFlightDate);
    model.reorder();
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"e", "a", "b", "c", "d"}));
}

TEST(FlightDescriptorListModel, OrderingsSortTheProxy)
{
    FlightDescriptorList list;
    // The two flights are built so that the orderings disagree: "recent" leads by date and by text
    // ("Alpha" before "beta"), and "old" leads once it has been opened last.
    FlightDescriptorData old = flightData(QStringLiteral("old"), DroneSpecType::Tarvo3, 0);
    old.setMission(QStringLiteral("beta"), QString(), -1, old.dateTime());
    FlightDescriptorData recent = flightData(QStringLiteral("recent"), DroneSpecType::Tarvo3, 30);
    recent.setMission(QStringLiteral("Alpha"), QString(), -1, recent.dateTime());
    FlightDescriptor* oldDescriptor = addFlight(list, old);
    addFlight(list, recent);
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    QSignalSpy ordering(&model, &FlightDescriptorListModel::orderingChanged);

    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"recent", "old"}));
    model.setOrdering(FlightDescriptorListModel::OrderFlightName);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"recent", "old"}));
    model.setOrdering(FlightDescriptorListModel::OrderLastOpenedDate);
    // The edit changes the data without a notification, so reorder() is called to apply it. The
    // flight opened most recently comes first.
    oldDescriptor->editFlight().setLastOpenedDateTimeUtc(QDateTime::currentDateTimeUtc());
    model.reorder();
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"old", "recent"}));
    // Setting the ordering already in use is no change and emits nothing. Switching to Unknown
    // does emit, but leaves the two rows in the sequence they had.
    model.setOrdering(FlightDescriptorListModel::OrderLastOpenedDate);
    model.setOrdering(FlightDescriptorListModel::Unknown);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"old", "recent"}));
    // Flight name, last opened date and Unknown are the three real changes; the repeated call does
    // not count.
    EXPECT_EQ(ordering.count(), 3);
}

// "Flight Name" orders by the flights' own names, whatever inspection they
// belong to; flights of one name follow their display texts.
TEST(FlightDescriptorListModel, FlightNameOrdersByTheFlightsOwnNames)
{
    FlightDescriptorList list;
    const struct
    {
        const char* uuid;
        const char* inspection;
        const char* name;
        int number;
    } flights[] = {{"alpha-zulu", "Alpha", "zulu", 1},
                   {"bravo-alpha", "Bravo", "Alpha", 1},
                   {"alpha-mike", "Alpha", "mike", 1},
                   {"charlie-mike", "Charlie", "mike", 2},
                   {"bravo-mike", "Bravo", "mike", 3}};
    int minutes = 0;
    // Each flight gets a later date than the one before, so the expected sequence matches neither
    // the dates nor the order of adding and can only come from the names.
    for (const auto& flight : flights) {
        FlightDescriptorData data = flightData(QString::fromLatin1(flight.uuid), DroneSpecType::Tarvo3, minutes++);
        data.setMission(QString::fromLatin1(flight.inspection), QString::fromLatin1(flight.name), flight.number,
                        data.dateTime());
        addFlight(list, data);
    }
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    model.setOrdering(FlightDescriptorListModel::OrderFlightName);
    // "Alpha" comes first and "zulu" last, even though zulu belongs to inspection Alpha. The three
    // named "mike" fall back on their display texts, which begin with the inspection: Alpha,
    // Bravo, Charlie. Bravo's number 3 standing before Charlie's 2 shows that the number does not
    // decide.
    EXPECT_EQ(uuidsOf(model.proxy()),
              (QStringList{"bravo-alpha", "alpha-mike", "bravo-mike", "charlie-mike", "alpha-zulu"}));
}

TEST(FlightDescriptorListModel, HidesFlightsWithoutVideoUntilAsked)
{
    FlightDescriptorList list;
    addFlight(list, flightData(QStringLiteral("video"), DroneSpecType::Tarvo2, 0));
    addFlight(list, flightData(QStringLiteral("none"), DroneSpecType::Tarvo2, 1, false));
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    // count() covers all flights of the list; the filter only affects the proxy. With the filter
    // off, "none" comes first because it is one minute later.
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"video"}));
    model.setFilterNotVideo(false);
    EXPECT_EQ(uuidsOf(model.proxy()), (QStringList{"none", "video"}));
}

// The flights kept out for want of their video are counted, for the list
// to say why it shows none: only those of the list's drone model, none once
// the filter is off, and the count follows flights coming and going.
TEST(FlightDescriptorListModel, CountsTheFlightsHiddenForWantOfVideo)
{
    FlightDescriptorList list;
    addFlight(list, flightData(QStringLiteral("old-1"), DroneSpecType::Tarvo2, 0, false));
    addFlight(list, flightData(QStringLiteral("old-2"), DroneSpecType::Tarvo2, 1, false));
    addFlight(list, flightData(QStringLiteral("new"), DroneSpecType::Tarvo3, 2, false));
    FlightDescriptorListModel model(&list);
    auto testers = testAll(model);
    QSignalSpy changed(&model, &FlightDescriptorListModel::hiddenWithoutVideoChanged);
    EXPECT_EQ(model.hiddenWithoutVideo(), 3);
    // Restricting the list to one drone model leaves "new" out of the count, 3 to 2: it is now
    // hidden for its type and not for its missing video.
    model.setRobotType(DroneSpecType::Tarvo2);
    EXPECT_EQ(model.hiddenWithoutVideo(), 2);
    EXPECT_EQ(model.proxy()->rowCount(), 0);
    addFlight(list, flightData(QStringLiteral("old-3"), DroneSpecType::Tarvo2, 3, false));
    EXPECT_EQ(model.hiddenWithoutVideo(), 3);
    // A flight with its video shows and is not counted.
    addFlight(list, flightData(QStringLiteral("filmed"), DroneSpecType::Tarvo2, 4));
    EXPECT_EQ(model.hiddenWithoutVideo(), 3);
    EXPECT_EQ(uuidsOf(model.proxy()), QStringList{"filmed"});
    list.remove(QStringLiteral("old-1"));
    EXPECT_EQ(model.hiddenWithoutVideo(), 2);
    // The count went 3, 2, 3, 2, which makes three changes. Adding "filmed" left it at 3 and must
    // not have emitted. Turning the filter off adds the fourth change, to 0.
    EXPECT_EQ(changed.count(), 3);
    model.setFilterNotVideo(false);
    EXPECT_EQ(model.hiddenWithoutVideo(), 0);
    EXPECT_EQ(changed.count(), 4);
}

/// An import list: a flight imported already, one of unknown drone type
/// (ticked by hand) and two to import, of both models.
class ImportList : public ::testing::Test
{
protected:
    // The list is filled before the model is built, so these tests start from flights taken over
    // by the constructor. Their times rise from 0 to 3, so "t3" is the newest and leads under the
    // default ordering.
    void SetUp() override
    {
        addFlight(list, flightData(QStringLiteral("imported"), DroneSpecType::Tarvo3, 0), FlightDescriptor::Imported);
        addFlight(list, flightData(QStringLiteral("unknown"), DroneSpecType::Unknown, 1));
        addFlight(list, flightData(QStringLiteral("t2"), DroneSpecType::Tarvo2, 2));
        addFlight(list, flightData(QStringLiteral("t3"), DroneSpecType::Tarvo3, 3));
        model = std::make_unique<FlightDescriptorListModel>(&list);
        testers = testAll(*model);
    }

    // Searches the table and not the proxy, so it also finds rows a filter hides. It returns null
    // for an unknown uuid, and the tests use the result unchecked, so they must ask for flights
    // that are present. A row is deleted when its flight leaves the list, so the pointer must not
    // be kept past that.
    FlightDescriptorModel* row(const QString& uuid) const
    {
        for (FlightDescriptorModel* each : model->itemModel()->flights())
            if (each->uuid() == uuid)
                return each;
        return nullptr;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // testers go before the model they watch, and the model before the list it follows.
    FlightDescriptorList list;
    std::unique_ptr<FlightDescriptorListModel> model;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(ImportList, SelectAllTicksOnlyFlightsToImportOfAKnownDrone)
{
    QSignalSpy number(model.get(), &FlightDescriptorListModel::numberSelectedChanged);
    model->selectAll(true);
    EXPECT_EQ(model->numberSelected(), 2);
    // Two rows are ticked but the number is announced once, after the whole pass.
    EXPECT_EQ(number.count(), 1);
    EXPECT_FALSE(row(QStringLiteral("imported"))->selected());
    EXPECT_FALSE(row(QStringLiteral("unknown"))->selected());

    QSignalSpy copied(model.get(), &FlightDescriptorListModel::copyFlights);
    QSignalSpy moved(model.get(), &FlightDescriptorListModel::moveFlights);
    QSignalSpy removed(model.get(), &FlightDescriptorListModel::removeFlights);
    // With only spies connected, nothing is copied, moved or removed and the ticks stay, so all
    // three calls send the same uuids. They come in the order shown, newest first.
    model->copy();
    model->move();
    model->remove();
    for (QSignalSpy* spy : {&copied, &moved, &removed}) {
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toStringList(), (QStringList{"t3", "t2"}));
    }

    // A flight of unknown type ticked by hand is never unticked by select-all.
    row(QStringLiteral("unknown"))->setSelected(true);
    // Select-all would not tick an imported flight but does untick one, unlike the flight of
    // unknown type. That leaves a count of 1.
    row(QStringLiteral("imported"))->setSelected(true);
    model->selectAll(false);
    EXPECT_TRUE(row(QStringLiteral("unknown"))->selected());
    EXPECT_FALSE(row(QStringLiteral("imported"))->selected());
    EXPECT_EQ(model->numberSelected(), 1);
}

TEST_F(ImportList, RemovingATickedFlightLowersTheCount)
{
    row(QStringLiteral("t2"))->setSelected(true);
    row(QStringLiteral("t3"))->setSelected(true);
    // Created after the two ticks, so the single signal it sees comes from the removal alone.
    QSignalSpy number(model.get(), &FlightDescriptorListModel::numberSelectedChanged);
    list.remove(QStringLiteral("t3"));
    EXPECT_EQ(number.count(), 1);
    EXPECT_EQ(model->numberSelected(), 1);
}

TEST_F(ImportList, HasTarvoFlightsFollowTheLastOfEachModel)
{
    EXPECT_TRUE(model->hasTarvo2Flights());
    EXPECT_TRUE(model->hasTarvo3Flights());
    list.remove(QStringLiteral("t2"));
    EXPECT_FALSE(model->hasTarvo2Flights());
    list.remove(QStringLiteral("t3"));
    // "imported" is also a Tarvo 3, so the flag stays up after "t3" is gone and drops only with
    // the last flight of that model. The flight still in the list at the end has an unknown type
    // and raises neither flag.
    EXPECT_TRUE(model->hasTarvo3Flights());
    list.remove(QStringLiteral("imported"));
    EXPECT_FALSE(model->hasTarvo3Flights());
}

// A row's signals carry one uuid or the row itself; the list model turns them into its own. Import
// on a row becomes copyFlights with a list of one uuid, the same signal that the copy of ticked
// rows uses, so a receiver needs one handler for both.
TEST_F(ImportList, RowActionsBecomeListSignals)
{
    QSignalSpy copied(model.get(), &FlightDescriptorListModel::copyFlights);
    QSignalSpy removed(model.get(), &FlightDescriptorListModel::removeFlights);
    QSignalSpy opened(model.get(), &FlightDescriptorListModel::openFlight);
    QSignalSpy mapped(model.get(), &FlightDescriptorListModel::mapFlight);
    QSignalSpy clicked(model.get(), &FlightDescriptorListModel::flightClicked);
    FlightDescriptorModel* t2 = row(QStringLiteral("t2"));
    t2->import();
    t2->remove();
    t2->open();
    t2->map();
    t2->clicked();
    // This test ticks no row, so opening through the list must add nothing: the one openFlight
    // counted below comes from the row.
    model->open();
    ASSERT_EQ(copied.count(), 1);
    EXPECT_EQ(copied.at(0).at(0).toStringList(), QStringList{"t2"});
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toStringList(), QStringList{"t2"});
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("t2"));
    EXPECT_EQ(mapped.count(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<FlightDescriptorModel*>(), t2);
}

TEST_F(ImportList, RobotTypeFiltersTheProxyAndNotifiesOnce)
{
    QSignalSpy changed(model.get(), &FlightDescriptorListModel::robotTypeChanged);
    model->setRobotType(DroneSpecType::Tarvo3);
    model->setRobotType(DroneSpecType::Tarvo3);
    EXPECT_EQ(changed.count(), 1);
    // The filter looks at the drone type only, so the flight imported already is still shown.
    EXPECT_EQ(uuidsOf(model->proxy()), (QStringList{"t3", "imported"}));
}

} // namespace
