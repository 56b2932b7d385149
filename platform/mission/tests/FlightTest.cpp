/*
 * Tests the flight model against real files and counted signals: descriptors and their list, the
 * loader, the removal of a flight's files, points of interest, maps, the trajectory feed, view
 * settings, and the flight's own signals and copies. Tests that need a flight on disk start from
 * FlightFixture or RemoveFixture, act through the public calls, then compare the files left behind
 * and what QSignalSpy recorded. Cases that differ only in their data run from tables, either in a
 * loop or as parameterised tests. No event loop runs by itself, so tests of queued work or
 * deferred deletion deliver those events by hand, which needs an application object.
 */
#include "FlightFixture.h"

#include <mission/FlightFile.h>
#include <mission/FlightLoader.h>
#include <mission/MapViewData.h>
#include <mission/TrajectoryFeed.h>
#include <mission/VisualParameters.h>

#include <robot/Robot.h>
#include <scenedata/PointCloudData.h>
#include <scenedata/TrajectoryData.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <sys/stat.h>

#include <vector>

using namespace korv;
using korv::missiontest::FlightFixture;
using korv::missiontest::fillFlight;

namespace {

// Makes missing parent folders first, so one call can set up a nested path. It succeeds only if
// the whole content was written. The default content "x" is what later tests compare against to
// show that a user's file was left unchanged.
bool touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file reads as empty bytes, just like an empty file, so callers that care about the
// difference check existence as well.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without a parent the caller owns the result, until a FlightDescriptorList accepts it and becomes
// its parent.
FlightDescriptor* descriptorOf(const QString& uuid, QObject* parent = nullptr)
{
    return new FlightDescriptor(FlightDescriptorData(uuid), parent);
}

// Signals stand for real changes: setting the same value again is silent. Flags inside the flight
// data are edited through editFlight and announced by notifyDataChanged, which compares them with
// what was last announced.
TEST(FlightDescriptorTest, StatesAndFlagsSignalOnlyChanges)
{
    FlightDescriptorData data(QStringLiteral("u"));
    data.setHasMap(true);
    FlightDescriptor descriptor(data);
    EXPECT_EQ(descriptor.importState(), FlightDescriptor::NotImported);
    QSignalSpy import(&descriptor, &FlightDescriptor::importStateChanged);
    QSignalSpy mapping(&descriptor, &FlightDescriptor::mappingInProgressChanged);
    QSignalSpy thermal(&descriptor, &FlightDescriptor::hasThermalChanged);
    QSignalSpy radiation(&descriptor, &FlightDescriptor::hasRadiationChanged);
    QSignalSpy map(&descriptor, &FlightDescriptor::hasMapChanged);
    // Three calls but two changes, NotImported to Importing and Importing to Imported, so two
    // signals are expected.
    descriptor.setImportState(FlightDescriptor::Importing);
    descriptor.setImportState(FlightDescriptor::Importing);
    descriptor.setImportState(FlightDescriptor::Imported);
    descriptor.setMappingInProgress(true);
    descriptor.setMappingInProgress(true);
    EXPECT_EQ(import.count(), 2);
    EXPECT_EQ(mapping.count(), 1);
    EXPECT_TRUE(descriptor.isMappingInProgress());

    // hasThermal turns from false to true, while hasMap was already true from the start. The first
    // notification therefore reports thermal alone, and the second finds nothing new.
    descriptor.editFlight().setHasThermal(true);
    descriptor.editFlight().setHasMap(true);
    descriptor.notifyDataChanged();
    descriptor.notifyDataChanged();
    EXPECT_EQ(thermal.count(), 1);
    EXPECT_EQ(radiation.count(), 0);
    EXPECT_EQ(map.count(), 0);
    // Shows that the map signal does work when the flag really changes, so the zero count above
    // means something.
    descriptor.editFlight().setHasMap(false);
    descriptor.notifyDataChanged();
    EXPECT_EQ(map.count(), 1);
}

// The list keeps its flights by uuid, becomes the parent of those it accepts, and reports
// additions in one signal per call.
TEST(FlightDescriptorListTest, KeepsUuidOrderAndSignalsWhatChanged)
{
    FlightDescriptorList list;
    QSignalSpy added(&list, &FlightDescriptorList::flightsAdded);
    QSignalSpy removed(&list, &FlightDescriptorList::flightRemoved);
    FlightDescriptor* c = descriptorOf(QStringLiteral("c"));
    EXPECT_TRUE(list.add({c, descriptorOf(QStringLiteral("a"))}));
    ASSERT_EQ(added.count(), 1);
    // The signal gives the uuids in the order they were handed in (c, a), while flights() gives
    // them sorted (a, c).
    EXPECT_EQ(added[0][0].toStringList(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(list.flights().keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(c->parent(), &list);

    FlightDescriptor duplicate(FlightDescriptorData(QStringLiteral("a")));
    FlightDescriptor empty(FlightDescriptorData{});
    // One call mixes a uuid already held, a null pointer, an empty uuid and a good entry. The
    // result is false because some were refused, yet "b" is added and is the only uuid in the
    // signal.
    EXPECT_FALSE(list.add({&duplicate, nullptr, &empty, descriptorOf(QStringLiteral("b"))}));
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added[1][0].toStringList(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(list.flight(QStringLiteral("a"))->flight().uuid(), QStringLiteral("a"));
    // The first descriptor under a uuid stays; a later one with the same uuid does not replace it.
    EXPECT_NE(list.flight(QStringLiteral("a")), &duplicate);
    // Adding nothing counts as success but sends no signal, so the count stays at 2.
    EXPECT_TRUE(list.add({}));
    EXPECT_EQ(added.count(), 2);

    // QPointer turns null when its object is destroyed, so the test can ask about the descriptor
    // after the list has let go of it.
    QPointer<FlightDescriptor> gone = c;
    EXPECT_TRUE(list.remove(QStringLiteral("c")));
    EXPECT_FALSE(list.remove(QStringLiteral("c")));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(list.contains(QStringLiteral("c")));
    EXPECT_EQ(list.flight(QStringLiteral("c")), nullptr);
    // Deferred deletes wait for an event loop, and none runs here, so they are delivered
    // explicitly before checking that the descriptor is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// Counts are read straight after load returns, with no event processing in between, so the signals
// have to be sent during the call.
TEST(FlightLoaderTest, EmitsLoadedOrNotFoundBeforeReturning)
{
    FlightFixture fixture;
    FlightLoader loader;
    QSignalSpy loaded(&loader, &FlightLoader::flightLoaded);
    QSignalSpy notFound(&loader, &FlightLoader::flightNotFound);

    // The entry has another uuid than the file, on purpose. The loader finds the file by its path
    // and reports what the file holds, so the result equals the fixture's descriptor and not this
    // entry.
    FlightDescriptorData listed(QStringLiteral("stale"));
    listed.setEkvoFilePath(fixture.path);
    EXPECT_TRUE(loader.load(listed));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded[0][0].value<FlightDescriptorData>(), fixture.descriptor->flight());

    FlightDescriptorData missing(QStringLiteral("m"));
    missing.setEkvoFilePath(fixture.folder.filePath(QStringLiteral("gone.ekvo")));
    EXPECT_FALSE(loader.load(missing));
    ASSERT_EQ(notFound.count(), 1);
    // The signal carries the path that was looked for, which lets a receiver say which file is
    // gone.
    EXPECT_EQ(notFound[0][0].toString(), missing.ekvoFilePath());

    // A file that is there but does not read is reported like a missing one.
    fixture.writeFile("{ not json");
    EXPECT_FALSE(loader.load(listed));
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_EQ(notFound.count(), 2);
    EXPECT_EQ(notFound[1][0].toString(), fixture.path);
}

namespace {

/// What the loader lists for the library's entry `listed` while its flight
/// file holds `inFile`.
FlightDescriptorData loadListed(const QString& path, const FlightDescriptorData& inFile,
                                const FlightDescriptorData& listed)
{
    // The file is written before the loader runs, replacing the one from the previous table row.
    // The checks are EXPECT because a function that returns a value can't use ASSERT. If no signal
    // came, an empty descriptor is returned, so the caller's comparison runs without reading a
    // missing entry.
    EXPECT_TRUE(FlightFileEnvelope::writeFixture(path, inFile));
    FlightLoader loader;
    QSignalSpy loaded(&loader, &FlightLoader::flightLoaded);
    EXPECT_TRUE(loader.load(listed));
    EXPECT_EQ(loaded.count(), 1);
    return loaded.isEmpty() ? FlightDescriptorData() : loaded[0][0].value<FlightDescriptorData>();
}

} // namespace

// The library keeps when a flight was last opened (an open writes no flight
// file): the later of its time and the file's is loaded, while the file
// holds the library's flight.
TEST(FlightLoaderTest, TheLaterOfTheLibrarysAndTheFilesLastOpenedTimeIsLoaded)
{
    // The two times are 30 days apart: 2 January and 1 February 2025, both at 08:00 UTC.
    const QDateTime early(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC);
    const QDateTime late = early.addDays(30);
    // Each row gives the library's time, the file's time, the uuid in the file and the time
    // expected. A missing time loses to a present one. In the last row the file holds "other"
    // while the library lists "r", so the library's later time is ignored and the file's earlier
    // one stands.
    const struct
    {
        const char* label;
        QDateTime listed;
        QDateTime inFile;
        const char* fileUuid;
        QDateTime loaded;
    } cases[] = {
        {"the library's later", late, early, "r", late},
        {"the file never had one", late, {}, "r", late},
        {"the file's later", early, late, "r", late},
        {"the library never had one", {}, early, "r", early},
        {"neither", {}, {}, "r", {}},
        {"the file holds another flight", late, early, "other", early},
    };
    // The fixture's uuid is "r", so rows with file uuid "r" describe the library's own flight and
    // "other" a different one.
    FlightFixture fixture(QStringLiteral("r"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FlightDescriptorData inFile = fixture.descriptor->flight();
        inFile.setUuid(QLatin1String(c.fileUuid));
        inFile.setLastOpenedDateTimeUtc(c.inFile);
        FlightDescriptorData listed = fixture.descriptor->flight();
        // The library's map flag is made the opposite of the file's. A loader that returned the
        // library's whole entry instead of just its time would then fail the comparison below.
        listed.setHasMap(!inFile.hasMap());
        listed.setLastOpenedDateTimeUtc(c.listed);
        const FlightDescriptorData read = loadListed(fixture.path, inFile, listed);
        // Compared as text with milliseconds, so a failure prints readable times; a missing time
        // becomes an empty string.
        EXPECT_EQ(read.lastOpenedDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(),
                  c.loaded.toString(Qt::ISODateWithMs).toStdString());
        // Starts from the file's data and changes just the opened time, so the comparison covers
        // all the other fields at once.
        FlightDescriptorData expected = inFile;
        expected.setLastOpenedDateTimeUtc(c.loaded);
        EXPECT_EQ(read, expected) << "all else as the file says";
    }
}

// The size of a flight's files is measured when a flight file the library
// does not list is opened, and kept in the library: a file that holds none
// (written by another tool, and not written again by an open without an
// edit) is listed with the library's; a file's own size holds otherwise.
TEST(FlightLoaderTest, AFileThatHoldsNoSizeIsListedWithTheLibrarys)
{
    // Zero stands for no size. The rule differs from the opened time, where the later one wins: a
    // size in the file wins even when it is smaller, as 1000 does over 2420000. The library's size
    // fills in only for a file that holds none and has the same uuid.
    const struct
    {
        const char* label;
        qint64 listed;
        qint64 inFile;
        const char* fileUuid;
        qint64 loaded;
    } cases[] = {
        {"the file holds none", 2420000, 0, "r", 2420000},
        {"the file holds its own", 2420000, 1000, "r", 1000},
        {"neither holds one", 0, 0, "r", 0},
        {"the file holds another flight", 2420000, 0, "other", 0},
    };
    FlightFixture fixture(QStringLiteral("r"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both entries start from the fixture's data, so within a row they differ only in the size
        // and, in the last row, the uuid.
        FlightDescriptorData inFile = fixture.descriptor->flight();
        inFile.setUuid(QLatin1String(c.fileUuid));
        inFile.setFlightFilesSize(c.inFile);
        FlightDescriptorData listed = fixture.descriptor->flight();
        listed.setFlightFilesSize(c.listed);
        const FlightDescriptorData read = loadListed(fixture.path, inFile, listed);
        EXPECT_EQ(read.flightFilesSize(), c.loaded);
        FlightDescriptorData expected = inFile;
        expected.setFlightFilesSize(c.loaded);
        EXPECT_EQ(read, expected) << "all else as the file says";
    }
}

// A library row naming a pipe, a device or a folder is reported like a
// missing flight, at once: the loader never waits on it.
TEST(FlightLoaderTest, ARowNamingNoRegularFileIsNotFoundAtOnce)
{
    FlightFixture fixture;
    const QString pipe = fixture.folder.filePath(QStringLiteral("pipe.ekvo"));
    const QString zero = fixture.folder.filePath(QStringLiteral("zero.ekvo"));
    const QString folder = fixture.folder.filePath(QStringLiteral("folder.ekvo"));
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. A loader that opened the path before looking at its kind would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A device that yields bytes without end, reached through a link, so the kind of the link's
    // target is what has to be judged. Reading it to the end would not finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    ASSERT_TRUE(fixture.folder.mkdir(QStringLiteral("folder.ekvo")));
    FlightLoader loader;
    QSignalSpy notFound(&loader, &FlightLoader::flightNotFound);
    for (const QString& path : {pipe, zero, folder}) {
        FlightDescriptorData row(QStringLiteral("row"));
        row.setEkvoFilePath(path);
        EXPECT_FALSE(loader.load(row));
        ASSERT_FALSE(notFound.isEmpty());
        // Taking the signal out empties the spy again, so the check above proves that the next
        // path sent a signal of its own.
        EXPECT_EQ(notFound.takeLast().at(0).toString(), path);
    }
}

// Checks that the signal is sent on the thread that called load, even when that is a pool thread
// and not the application's main one.
TEST(FlightLoaderTest, EmitsOnThePoolThreadThatLoads)
{
    FlightFixture fixture;
    FlightDescriptorData listed;
    listed.setEkvoFilePath(fixture.path);
    // Started by hand: a future's result() may run a task not yet started on
    // the waiting thread, as it does on a busy machine.
    bool result = false;
    // The semaphore orders the two threads: the task writes `result` before releasing it, and the
    // test reads `result` after acquiring it.
    QSemaphore done;
    QThreadPool::globalInstance()->start([listed, &result, &done] {
        // Made inside the task, so the loader belongs to the pool thread.
        FlightLoader loader;
        QThread* emitter = nullptr;
        // A direct connection runs the lambda on whichever thread emits, which is what makes the
        // recorded thread the emitting one. It has also run by the time load returns, so `emitter`
        // can be read right after.
        QObject::connect(&loader, &FlightLoader::flightLoaded, &loader,
                         [&emitter](const FlightDescriptorData&) { emitter = QThread::currentThread(); },
                         Qt::DirectConnection);
        const bool ok = loader.load(listed);
        // The second comparison rules out that the task itself ran on the main thread, which would
        // make the first one prove nothing.
        result = ok && emitter == QThread::currentThread() && emitter != qApp->thread();
        done.release();
    });
    // The wait is bounded at 60 seconds, so a task that does not finish fails the test instead of
    // hanging it.
    ASSERT_TRUE(done.tryAcquire(1, 60000));
    EXPECT_TRUE(result);
}

// Lays out a temporary folder with two neighbours: "flight", which holds a flight file, a log and
// a picture, and "outside", which holds a video no removal may touch. The members build on each
// other in order: `base` needs `root`, and the two folder paths need `base`.
struct RemoveFixture : ::testing::Test
{
    QTemporaryDir root;
    QDir base{root.path()};
    QString flightFolder = base.filePath(QStringLiteral("flight"));
    QString outside = base.filePath(QStringLiteral("outside"));
    FlightDescriptorData data{QStringLiteral("r")};

    void SetUp() override
    {
        // The flight file holds just "x", so it does not read as a flight. The removal then has
        // nothing to go by but the paths set in `data`.
        ASSERT_TRUE(touch(flightFolder + QStringLiteral("/f.ekvo")));
        ASSERT_TRUE(touch(flightFolder + QStringLiteral("/log.kvn")));
        ASSERT_TRUE(touch(flightFolder + QStringLiteral("/snapshots/s.png")));
        ASSERT_TRUE(touch(outside + QStringLiteral("/precious.mp4")));
        // Only the flight file and the log are named. A test adds video paths when it needs them,
        // and the picture stays unnamed.
        data.setEkvoFilePath(flightFolder + QStringLiteral("/f.ekvo"));
        data.setFlightLogFilePath(flightFolder + QStringLiteral("/log.kvn"));
    }
};

// The flight file here does not read: it names nothing beyond the
// descriptor, so the pictures folder, which it may not name, stays.
TEST_F(RemoveFixture, AnUnreadableFlightFileNamesOnlyItsDescriptorsFiles)
{
    // The named video does not exist. A file that is already gone does not count as a failure, so
    // the removal still returns true.
    data.setVideoFilesPaths({flightFolder + QStringLiteral("/never-made.mp4")});
    EXPECT_TRUE(FlightDataManager::removeFlight(data));
    EXPECT_FALSE(QFileInfo::exists(flightFolder + QStringLiteral("/f.ekvo")));
    EXPECT_FALSE(QFileInfo::exists(flightFolder + QStringLiteral("/log.kvn")));
    EXPECT_TRUE(QFileInfo::exists(flightFolder + QStringLiteral("/snapshots/s.png")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.mp4")));
}

/// What a flight of one of everything (`fillFlight`) names in its folder
/// besides its flight file: its log, its video, a snapshot picture, a
/// context picture and a point cloud.
const QStringList FullFlightFiles = {"flight.kvn", "video.mp4", "snapshots/snap-1.png", "context.jpg",
                                     "maps/run1/cloud.pcd"};

/// Fills the fixture's flight with one of everything and saves it; each of
/// `FullFlightFiles` the save did not write is made, holding its name.
void saveFullFlight(FlightFixture& fixture)
{
    // Set before the save so that the flight file names the video too; the flight and the fixture
    // share this descriptor.
    fixture.descriptor->editFlight().setVideoFilesPaths({fixture.folder.filePath(QStringLiteral("video.mp4"))});
    fillFlight(*fixture.flight, fixture.folder);
    // ASSERT leaves only this function when it fails, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    QString error;
    ASSERT_TRUE(FlightFile::saveFlight(fixture.flight.get(), &error)) << error.toStdString();
    // The save writes the snapshot picture itself, and the existence check keeps that real image.
    // Files made here hold their own names, so their contents differ and a mix-up would show in a
    // hash.
    for (const QString& name : FullFlightFiles) {
        if (!QFileInfo::exists(fixture.folder.filePath(name))) {
            ASSERT_TRUE(touch(fixture.folder.filePath(name), name.toUtf8()));
        }
    }
}

// A flight saved by the program names its log, its video, a snapshot
// picture, a context picture and a map folder with a point cloud. Deleting
// it removes those and the folders they leave empty; what it does not name
// (another picture, the map run's other output, the user's notes) stays
// with its folders, wherever the flight lies.
TEST(FlightRemovalTest, RemovesOnlyWhatTheFlightNames)
{
    const QStringList named = QStringList{"flight.ekvo"} + FullFlightFiles;
    // The second row puts the user's files right beside the flight's, such as snapshots/mine.png
    // next to snapshots/snap-1.png. It also lists the folders that must survive because something
    // is left in them.
    const struct
    {
        const char* label;
        QStringList others;
        QStringList folders;
    } cases[] = {
        {"only its own", {}, {}},
        {"the user's folder",
         {"notes.txt", "snapshots/mine.png", "maps/run1/marker.txt", "maps/other/cloud.pcd"},
         {"snapshots", "maps", "maps/run1", "maps/other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FlightFixture fixture;
        ASSERT_NO_FATAL_FAILURE(saveFullFlight(fixture));
        const FlightDescriptorData& data = fixture.descriptor->flight();
        QString error;
        for (const QString& name : c.others)
            ASSERT_TRUE(touch(fixture.folder.filePath(name)));
        // Lies one level above the flight's folder. It shows that clearing emptied folders does
        // not climb out of the flight's folder.
        ASSERT_TRUE(touch(QDir(fixture.dir.path()).filePath(QStringLiteral("beside.txt"))));

        FlightFile::NamedPaths paths;
        ASSERT_TRUE(FlightFile::namedPaths(fixture.path, paths, &error)) << error.toStdString();
        // The folder is the path of the saved map run. The three files are the snapshot picture,
        // the context picture and the point cloud; the log and the video belong to the descriptor
        // and are not part of this list.
        EXPECT_EQ(paths.folders, QStringList{fixture.folder.filePath(QStringLiteral("maps/run1"))});
        EXPECT_EQ(paths.files.size(), 3);

        EXPECT_TRUE(FlightDataManager::removeFlight(data));
        for (const QString& name : named)
            EXPECT_FALSE(QFileInfo::exists(fixture.folder.filePath(name))) << name.toStdString();
        for (const QString& name : c.others)
            EXPECT_TRUE(QFileInfo::exists(fixture.folder.filePath(name))) << name.toStdString();
        for (const QString& name : c.folders)
            EXPECT_TRUE(QFileInfo(fixture.folder.filePath(name)).isDir()) << name.toStdString();
        // The flight's own folder goes exactly when the user has nothing in it.
        EXPECT_EQ(QFileInfo::exists(fixture.folder.path()), !c.others.isEmpty());
        if (c.others.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(fixture.folder.filePath(QStringLiteral("snapshots"))));
        }
        EXPECT_TRUE(QFileInfo::exists(QDir(fixture.dir.path()).filePath(QStringLiteral("beside.txt"))));
    }
}

/// Another flight file naming files of the removed flight's folder.
struct SharingFlight
{
    // Also used as the end of the test's name, so it holds letters only.
    const char* name;
    /// Its path, relative to the folder that holds the flight's folder.
    QString file;
    /// What it names, relative to its own folder: a snapshot picture, a
    /// context picture, a map element (empty: none); or a copy of the removed
    /// flight's file (the flight saved beside it), naming all it names.
    QString picture;
    QString context;
    QString cloud;
    bool copy = false;
    /// Listed by the library (handed to the removal): it lies above the
    /// flight's folder, where the removal does not look.
    bool listed = false;
    /// The files of the removed flight that stay, relative to its folder.
    QStringList kept;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const SharingFlight& flight, std::ostream* out)
{
    *out << flight.name;
}

class RemoveSharedTest : public ::testing::TestWithParam<SharingFlight>
{
};

// Two flight files may name one file (a picture of the user's that both
// name, the flight saved beside its file, a flight whose folder holds
// another's): removing one keeps what the other names, bytes and all, and
// says so in the log; the rest of the flight goes, its flight file too, and
// the other still loads with its picture. An other flight file that does
// not read keeps nothing and stays.
TEST_P(RemoveSharedTest, KeepsWhatAnotherFlightFileNames)
{
    // Each run saves a full flight, adds the other flight file from the row, records hashes,
    // removes the first flight, then checks what stayed, what went and what the log says.
    const SharingFlight& other = GetParam();
    FlightFixture fixture;
    ASSERT_NO_FATAL_FAILURE(saveFullFlight(fixture));
    const FlightDescriptorData& data = fixture.descriptor->flight();
    const QStringList& named = FullFlightFiles;
    QString error;
    // A relative link target is resolved from the link's own folder, so alias.png leads to
    // snapshots/snap-1.png. The removed flight does not name the alias, so the link itself stays
    // in every row, whether or not its target does.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("snap-1.png"), fixture.folder.filePath(QStringLiteral("snapshots/alias.png"))));

    const QDir root(fixture.dir.path());
    // Resolved from the folder above the flight's, so "flight/other.ekvo" lies beside the flight
    // file and "above.ekvo" outside its folder.
    const QString otherPath = root.filePath(other.file);
    const QDir otherFolder = QFileInfo(otherPath).dir();
    // The other file is made in one of three ways: a copy of the saved flight, an unreadable text
    // when the row names nothing, or a small flight written by hand that names just what the row
    // gives.
    if (other.copy) {
        ASSERT_TRUE(QFile::copy(fixture.path, otherPath));
    } else if (other.picture.isEmpty() && other.context.isEmpty() && other.cloud.isEmpty()) {
        ASSERT_TRUE(touch(otherPath, "{ not json"));
    } else {
        FlightDescriptorData otherData(QStringLiteral("other"));
        otherData.setEkvoFilePath(otherPath);
        otherData.setFlightLogFilePath(otherFolder.filePath(QStringLiteral("other.kvn")));
        // The keys for pictures are added only when the row has them, so a row without a picture
        // writes no empty file name.
        QJsonObject snapshot{{"id", "s"}};
        if (!other.picture.isEmpty())
            snapshot.insert("picture", QJsonObject{{"file", other.picture}});
        if (!other.context.isEmpty())
            snapshot.insert("context_pictures", QJsonArray{other.context});
        QJsonArray maps;
        if (!other.cloud.isEmpty()) {
            // The map's path is the other flight's own folder, and its cloud is given relative to
            // that folder too.
            maps.append(QJsonObject{{"id", "m"}, {"name", "Run"}, {"path", otherFolder.path()},
                                    {"point_clouds", QJsonArray{QJsonObject{{"id", "c"}, {"name", "cloud"},
                                                                            {"file", other.cloud}}}}});
        }
        const QJsonObject flight{{"pois", QJsonArray{QJsonObject{{"id", "p"}, {"snapshots", QJsonArray{snapshot}}}}},
                                 {"maps", maps}};
        ASSERT_TRUE(FlightFileEnvelope::writeFixture(otherPath, otherData, FlightFileEnvelope::CurrentVersion, flight));
    }
    // Hashes are compared because a file that exists could still have been rewritten. They are
    // taken before the removal and looked up by the same relative names afterwards.
    const auto sha256 = [](const QString& path) {
        return QString::fromLatin1(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256).toHex());
    };
    QHash<QString, QString> before;
    for (const QString& name : named)
        before.insert(name, sha256(fixture.folder.filePath(name)));
    const QString otherBefore = sha256(otherPath);

    // Has to exist before the removal, so that the messages sent during it are captured.
    const veldratest::LogCapture log;
    QStringList remaining;
    // The library list includes the removed flight's own file, as a real library would. That entry
    // must not count as another flight naming the files, or nothing would be deleted.
    const QStringList library = other.listed ? QStringList{otherPath, fixture.path} : QStringList{fixture.path};
    EXPECT_TRUE(FlightDataManager::removeFlight(data, &remaining, library));
    EXPECT_TRUE(remaining.isEmpty()) << remaining.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(fixture.path)) << "the flight file goes";
    for (const QString& name : named) {
        SCOPED_TRACE(name.toStdString());
        const QString path = fixture.folder.filePath(name);
        // A kept file has to be unchanged and reported by one log message that gives both its path
        // and the flight file that names it. A named file that the row does not list as kept has
        // to be gone.
        if (other.kept.contains(name)) {
            ASSERT_TRUE(QFileInfo::exists(path)) << "deleted";
            EXPECT_EQ(sha256(path), before.value(name));
            const auto said = log.find(QtInfoMsg, QStringLiteral("Kept, another flight file names it: ") + path);
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.first().text.contains(otherPath)) << said.first().text.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
    EXPECT_TRUE(QFileInfo(fixture.folder.filePath(QStringLiteral("snapshots/alias.png"))).isSymLink());
    // The other flight file itself must come through untouched, including the unreadable one.
    EXPECT_EQ(sha256(otherPath), otherBefore);
    // Rows without a picture, which include the unreadable file, have nothing to reopen, so they
    // end here.
    if (other.picture.isEmpty() && !other.copy)
        return;

    // The other flight opens with its picture.
    FlightDescriptorData otherData;
    // The descriptor is read first because a Flight is built over one; loadFlight then fills the
    // managers.
    ASSERT_TRUE(FlightFile::loadFlightDescriptor(otherData, otherPath, &error)) << error.toStdString();
    FlightDescriptor otherDescriptor(otherData);
    Flight otherFlight(&otherDescriptor, new PointOfInterestManager(), new MapManager());
    otherFlight.pois()->setParent(&otherFlight);
    otherFlight.maps()->setParent(&otherFlight);
    ASSERT_TRUE(FlightFile::loadFlight(&otherFlight, &error)) << error.toStdString();
    // A copied file holds the points made by fillFlight, where the first one is "poi-1"; the file
    // written by hand has a single point "p".
    const IPointOfInterest* poi = otherFlight.pois()->pois().value(other.copy ? "poi-1" : "p");
    ASSERT_TRUE(poi && !poi->snapshots().isEmpty() && poi->snapshots().first()->picture());
    // 32 by 24 is the size of the picture made in fillFlight, so the other flight reads the very
    // image that was kept. Through the alias it also shows that the link's target survived.
    EXPECT_EQ(poi->snapshots().first()->picture()->properties()->imageSize(), QSize(32, 24));
}

// Values follow the member order: name, file, picture, context, cloud, copy, listed, kept. In
// ThroughALink the other flight names alias.png, and what has to stay is the file behind it,
// snap-1.png. In AFlightInASubfolder the file lies in maps/run1, so its "cloud.pcd" means
// maps/run1/cloud.pcd of the removed flight.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveSharedTest,
    ::testing::Values(
        SharingFlight{"TheFlightSavedBeside", "flight/flight-1.ekvo", {}, {}, {}, true, false,
                      {"flight.kvn", "video.mp4", "snapshots/snap-1.png", "context.jpg", "maps/run1/cloud.pcd"}},
        SharingFlight{"APictureAndAMapElementBeside", "flight/other.ekvo", "snapshots/snap-1.png", {},
                      "maps/run1/cloud.pcd", false, false, {"snapshots/snap-1.png", "maps/run1/cloud.pcd"}},
        SharingFlight{"ThroughALink", "flight/other.ekvo", "snapshots/alias.png", {}, {}, false, false,
                      {"snapshots/snap-1.png"}},
        SharingFlight{"AFlightInASubfolder", "flight/maps/run1/run.ekvo", {}, "cloud.pcd", {}, false, false,
                      {"maps/run1/cloud.pcd"}},
        SharingFlight{"ALibraryFlightAbove", "above.ekvo", "flight/snapshots/snap-1.png", "flight/context.jpg", {},
                      false, true, {"snapshots/snap-1.png", "context.jpg"}},
        SharingFlight{"AnUnreadableFlightFileBeside", "flight/broken.ekvo", {}, {}, {}, false, false, {}}),
    [](const ::testing::TestParamInfo<SharingFlight>& info) { return std::string(info.param.name); });

// What a flight file names out of its folder is not listed, and so never
// deleted.
TEST(FlightRemovalTest, NamedPathsLeadingOutAreLeftOut)
{
    FlightFixture fixture;
    const QString outside = QDir(fixture.dir.path()).filePath(QStringLiteral("precious.png"));
    ASSERT_TRUE(touch(outside));
    // Names the outside picture once by "../" and once by its full path, and gives a map the
    // folder above the flight's. The number 7, the text in place of a list and the 3 among the
    // maps have the wrong type; they are passed over without failing the read.
    const QJsonObject flight{
        {"pois", QJsonArray{QJsonObject{
                     {"id", "p"},
                     {"snapshots", QJsonArray{QJsonObject{{"id", "s"},
                                                          {"picture", QJsonObject{{"file", "../precious.png"}}},
                                                          {"context_pictures", QJsonArray{outside, 7}}}}}}}},
        {"maps", QJsonArray{QJsonObject{{"path", fixture.dir.path()}, {"point_clouds", "not a list"}}, 3}},
    };
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(fixture.path, fixture.descriptor->flight(),
                                                 FlightFileEnvelope::CurrentVersion, flight));
    FlightFile::NamedPaths paths;
    ASSERT_TRUE(FlightFile::namedPaths(fixture.path, paths));
    // Without the log among the files, this also shows that namedPaths leaves the descriptor's own
    // files out.
    EXPECT_TRUE(paths.files.isEmpty()) << paths.files.join(' ').toStdString();
    EXPECT_TRUE(paths.folders.isEmpty()) << paths.folders.join(' ').toStdString();
    EXPECT_TRUE(FlightDataManager::removeFlight(fixture.descriptor->flight()));
    EXPECT_TRUE(QFileInfo::exists(outside));

    // The removal above deleted the flight file, so asking again has to fail with a reason instead
    // of giving empty lists as a success.
    QString error;
    EXPECT_FALSE(FlightFile::namedPaths(fixture.path, paths, &error)) << "gone";
    EXPECT_FALSE(error.isEmpty());
}

// One way to name a path that does not belong to the flight.
struct OutsidePath
{
    const char* name;
    // A function and not a text, because the temporary folder is known only once the test runs,
    // long after the table is built. Lambdas without captures convert to this pointer.
    QString (*make)(const RemoveFixture& fixture);
};

// RemoveFixture already is a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class RemoveOutsideTest : public RemoveFixture, public ::testing::WithParamInterface<OutsidePath>
{
};

TEST_P(RemoveOutsideTest, DeletesNothingOutsideTheFlightsFolder)
{
    // Building the path may also change the disk, as the linked folder case does, so it happens
    // here, after SetUp has made the folders.
    const QString path = GetParam().make(*this);
    data.setVideoFilesPaths({path});
    QStringList remaining;
    // A path that is refused makes the whole result false, but does not stop the removal of the
    // files that do belong to the flight.
    EXPECT_FALSE(FlightDataManager::removeFlight(data, &remaining));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.mp4")));
    EXPECT_FALSE(QFileInfo::exists(flightFolder + QStringLiteral("/log.kvn"))) << "the flight's own files go";
    // The flight file stays while the flight is not wholly removed: its row
    // still opens, and names what is left.
    EXPECT_TRUE(QFileInfo::exists(data.ekvoFilePath()));
    // The refused path is listed as it was given, followed by the flight file that was held back
    // because of it.
    EXPECT_EQ(remaining, QStringList({path, data.ekvoFilePath()}));
}

// DotDot and ThroughLinkedFolder both start with the flight's folder as text yet lead out of it,
// so comparing the beginning of the path is not enough to tell. Relative has no folder to start
// from, and TheFolderItself names a folder outside instead of a file.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveOutsideTest,
    ::testing::Values(
        OutsidePath{"Elsewhere", [](const RemoveFixture& f) { return f.outside + QStringLiteral("/precious.mp4"); }},
        OutsidePath{"DotDot",
                    [](const RemoveFixture& f) { return f.flightFolder + QStringLiteral("/../outside/precious.mp4"); }},
        OutsidePath{"Relative", [](const RemoveFixture&) { return QStringLiteral("outside/precious.mp4"); }},
        OutsidePath{"ThroughLinkedFolder",
                    [](const RemoveFixture& f) {
                        // The link makes "videos" look like a folder of the flight while its
                        // content lies outside.
                        QFile::link(f.outside, f.flightFolder + QStringLiteral("/videos"));
                        return f.flightFolder + QStringLiteral("/videos/precious.mp4");
                    }},
        OutsidePath{"TheFolderItself", [](const RemoveFixture& f) { return f.outside; }}),
    [](const ::testing::TestParamInfo<OutsidePath>& info) { return std::string(info.param.name); });

// The counterpart of ThroughLinkedFolder: here the last part of the path is the link, and the link
// itself lies in the flight's folder. It may go, and its target stays.
TEST_F(RemoveFixture, ALinkInsideIsDeletedAsALinkOnly)
{
    const QString link = flightFolder + QStringLiteral("/video.mp4");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/precious.mp4"), link));
    data.setVideoFilesPaths({link});
    EXPECT_TRUE(FlightDataManager::removeFlight(data));
    // isSymLink asks about the link itself, while exists would follow it to the target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.mp4")));
}

/// A flight file whose descriptor names a folder where it names files.
struct NamedFolder
{
    const char* name;
    /// The descriptor's member and its value, as the flight file holds it.
    const char* member;
    // Holds a list for "debug" and a plain text for "thumbnail", which is why it is a general JSON
    // value.
    QJsonValue value;
    /// The user's files in the flight's folder.
    QStringList mine;
};

class RemoveNamedFolderTest : public ::testing::TestWithParam<NamedFolder>
{
};

// A folder the flight file names is not the flight's to delete: the user's
// files in it stay, and so does the folder unless the removal leaves it
// empty. The flight's own files go and the removal succeeds.
TEST_P(RemoveNamedFolderTest, DeletesTheFlightsFilesAndKeepsTheUsersFolder)
{
    // The flight file is written first by the envelope and then changed as JSON, so that it can
    // name a folder where files are expected. It is read back like any other flight before the
    // removal.
    const NamedFolder& named = GetParam();
    FlightFixture fixture;
    for (const QString& name : QStringList{"flight.kvn", "video.mp4"} + named.mine)
        ASSERT_TRUE(touch(fixture.folder.filePath(name)));
    // Needed for the row where DCIM is empty, since touch makes a folder only on the way to a
    // file. Where it already exists, mkpath does nothing and still succeeds.
    if (named.value.toArray().contains(QStringLiteral("DCIM"))) {
        ASSERT_TRUE(fixture.folder.mkpath(QStringLiteral("DCIM")));
    }
    FlightDescriptorData data = fixture.descriptor->flight();
    data.setVideoFilesPaths({fixture.folder.filePath(QStringLiteral("video.mp4"))});
    QJsonObject root = QJsonDocument::fromJson(FlightFileEnvelope::toBytes(fixture.path, data, QJsonObject())).object();
    QJsonObject descriptor = root.value(QStringLiteral("descriptor")).toObject();
    descriptor.insert(QLatin1String(named.member), named.value);
    // QJsonObject is a value, so the changed descriptor is a copy and has to be put back into the
    // root.
    root.insert(QStringLiteral("descriptor"), descriptor);
    fixture.writeFile(QJsonDocument(root).toJson());
    FlightDescriptorData read;
    QString error;
    ASSERT_TRUE(FlightFile::loadFlightDescriptor(read, fixture.path, &error)) << error.toStdString();
    // The flight file, the log, the video and the folder named by the row. This proves that the
    // folder got through the reading, so the removal below really has to deal with it.
    ASSERT_EQ(read.flightFiles().size(), 4) << read.flightFiles().join(' ').toStdString();

    EXPECT_TRUE(FlightDataManager::removeFlight(read));
    for (const char* name : {"flight.ekvo", "flight.kvn", "video.mp4"})
        EXPECT_FALSE(QFileInfo::exists(fixture.folder.filePath(QLatin1String(name)))) << name;
    // "x" is the content touch writes by default, so this checks the bytes as well as the
    // existence.
    for (const QString& name : named.mine)
        EXPECT_EQ(readAll(fixture.folder.filePath(name)), "x") << name.toStdString();
    // The flight's folder survives only when the row has files of the user's. With none, an empty
    // DCIM goes along with it, even though the flight file named that folder.
    EXPECT_EQ(QFileInfo::exists(fixture.folder.path()), !named.mine.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(fixture.dir.path()));
}

// "." names the flight's folder itself. With notes.txt in it the folder stays; without, it is
// removed because nothing is left, not because it was named.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoveNamedFolderTest,
    ::testing::Values(
        NamedFolder{"DebugNamesTheUsersPictures", "debug", QJsonArray{"DCIM"},
                    {"DCIM/100MEDIA/IMG_0001.JPG", "DCIM/notes.txt"}},
        NamedFolder{"ThumbnailNamesTheUsersSnapshots", "thumbnail", "snapshots", {"snapshots/holiday.png"}},
        NamedFolder{"DebugNamesTheFlightsFolder", "debug", QJsonArray{"."}, {"notes.txt"}},
        NamedFolder{"DebugNamesTheFlightsFolderAndNothingElseIsThere", "debug", QJsonArray{"."}, {}},
        NamedFolder{"DebugNamesAnEmptyFolder", "debug", QJsonArray{"DCIM"}, {}}),
    [](const ::testing::TestParamInfo<NamedFolder>& info) { return std::string(info.param.name); });

// Covers three views over the manager's points: the times of all snapshots, the pictures with
// their export names, and the selection of one snapshot.
TEST(PointOfInterestManagerTest, TimesPicturesAndSelection)
{
    PointOfInterestManager manager;
    const auto addPoi = [&manager](const QString& id, const QString& name, QList<double> times, bool enabled = true) {
        auto* poi = new PointOfInterest(id);
        poi->setName(name);
        poi->setEnabled(enabled);
        int n = 0;
        for (double t : times) {
            // Snapshot ids are the point's id and a counter from 0, so "p1" gets "p10" and "p11".
            // The selection checks further down rely on this.
            auto* snapshot = new Snapshot(id + QString::number(n++), new Picture(QImage(2, 2, QImage::Format_RGB32)));
            snapshot->setLogTime(Time(t, sec, true));
            poi->addSnapshot(snapshot);
        }
        manager.addPoi(poi);
        return poi;
    };
    // Times are given out of order on purpose, since allTimes has to sort them across points.
    addPoi(QStringLiteral("p1"), QStringLiteral("Crack"), {3, 1});
    addPoi(QStringLiteral("p2"), QStringLiteral("../../escape"), {2});
    addPoi(QStringLiteral("p3"), QStringLiteral("Hidden"), {0.5}, false);
    // Its time 1 repeats one of p1's, so five times go in and four come out. Its id starts with
    // "." and therefore sorts before "p1", which puts its picture first in the names below.
    addPoi(QStringLiteral("../p4"), QStringLiteral("a/b"), {1});
    PointOfInterest* bare = addPoi(QStringLiteral("p5"), QStringLiteral("Bare"), {});
    // Has neither a time set nor a picture, and adds nothing to either list.
    bare->addSnapshot(new Snapshot(QStringLiteral("no-picture"), nullptr));

    // A point hidden on the 3D view keeps its times.
    std::vector<double> seconds;
    for (const Time& time : manager.allTimes())
        seconds.push_back(time.value(sec));
    EXPECT_EQ(seconds, (std::vector<double>{0.5, 1, 2, 3}));
    QStringList names;
    // The number after a name counts the pictures within one point and starts at 1, so Crack gives
    // Crack_1 and Crack_2. A slash can't stand in a file name and becomes an underscore: "a/b"
    // gives a_b_1.
    for (const auto& [name, picture] : manager.allPictures()) {
        names << name;
        EXPECT_NE(picture, nullptr);
    }
    // Names that are no file names keep what they can, in id order; a point
    // hidden on the 3D view is exported too.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a_b_1"), QStringLiteral("Crack_1"), QStringLiteral("Crack_2"),
                                  QStringLiteral("___.__escape_1"), QStringLiteral("Hidden_1")}));

    // "p11" is the second snapshot of p1. "p21" belongs to no point, and "nope" is no point at
    // all, so just the first call signals and the other two are ignored.
    QSignalSpy selected(&manager, &PointOfInterestManager::snapshotSelected);
    manager.selectSnapshot(QStringLiteral("p1"), QStringLiteral("p11"));
    manager.selectSnapshot(QStringLiteral("p1"), QStringLiteral("p21"));
    manager.selectSnapshot(QStringLiteral("nope"), QStringLiteral("p11"));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].toString(), QStringLiteral("p11"));
}

// Every picture is exported under a name of its own: points of one name, or
// of names that differ only in case, take a number after their name; a
// name that is no file name keeps all a file name can hold.
TEST(PointOfInterestManagerTest, EveryPictureHasANameOfItsOwn)
{
    PointOfInterestManager manager;
    const auto addPoi = [&manager](const QString& id, const QString& name, int snapshots) {
        auto* poi = new PointOfInterest(id);
        poi->setName(name);
        for (int n = 0; n < snapshots; ++n)
            poi->addSnapshot(new Snapshot(id + QString::number(n), new Picture(QImage(2, 2, QImage::Format_RGB32))));
        manager.addPoi(poi);
    };
    // The second "POI 5" becomes "POI 5 (2)". That is already the real name of the third point,
    // which therefore has to move on to "POI 5 (2) (2)".
    addPoi(QStringLiteral("a"), QStringLiteral("POI 5"), 1);
    addPoi(QStringLiteral("b"), QStringLiteral("POI 5"), 1);
    addPoi(QStringLiteral("c"), QStringLiteral("POI 5 (2)"), 1);
    // Two pictures of one point share its name and are told apart by their own numbers, crack_1
    // and crack_2. "Crack" differs from it only in case, which some file systems can't tell apart,
    // so it becomes "Crack (2)".
    addPoi(QStringLiteral("d"), QStringLiteral("crack"), 2);
    addPoi(QStringLiteral("e"), QStringLiteral("Crack"), 1);
    addPoi(QStringLiteral("f"), QStringLiteral("Crack/north?"), 1);
    // A point without a name is exported under its id, here "g".
    addPoi(QStringLiteral("g"), QString(), 1);
    addPoi(QStringLiteral("h"), QStringLiteral("crack"), 0);
    QStringList names;
    for (const PointOfInterestManager::NamedSnapshot& named : manager.allSnapshots())
        names << named.name;
    EXPECT_EQ(names, (QStringList{"POI 5_1", "POI 5 (2)_1", "POI 5 (2) (2)_1", "crack_1", "crack_2", "Crack (2)_1",
                                  "Crack_north__1", "g_1", "crack (3)_1"}));
}

// A point added without a name is named after a number that no point's
// name holds: the number of points plus one, or the next free one.
TEST(PointOfInterestManagerTest, ANewPointTakesANameNoPointHolds)
{
    struct Case
    {
        const char* label;
        QStringList held;
        QString expected;
    };
    // The search starts at the number of points plus one. With POI 1, 2, 3 and 5 held, that is 5,
    // which is taken, so 6 is used; the free 4 is not filled in. Points with other names count
    // too: "POI 2" and "Crack" make two, which gives POI 3.
    const Case cases[] = {
        {"none", {}, "POI 1"},
        {"counted", {"POI 1", "POI 2"}, "POI 3"},
        {"POI 4 of 5 deleted", {"POI 1", "POI 2", "POI 3", "POI 5"}, "POI 6"},
        {"renamed", {"POI 2", "Crack"}, "POI 3"},
        {"taken in turn", {"POI 2", "POI 3", "POI 4"}, "POI 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PointOfInterestManager manager;
        int id = 0;
        for (const QString& name : c.held) {
            auto* poi = new PointOfInterest(QString::number(++id));
            poi->setName(name);
            manager.addPoi(poi);
        }
        // Asked before the point is added, because the answer depends on how many points there
        // are. The added point must then get the same name.
        EXPECT_EQ(manager.newPointName(), c.expected);
        const IPointOfInterest* added =
            manager.addFromTime(nullptr, Time(1, sec, true), QString(), false, false, ColorMap::Grayscale);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->name(), c.expected);
    }
}

TEST(MapManagerTest, MissingFilesAreReportedWithTheirPaths)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(touch(folder.filePath(QStringLiteral("map/cloud.pcd")), "DATA ascii\n1 2 3 0\n"));
    ASSERT_TRUE(touch(folder.filePath(QStringLiteral("map/path.traj")), "t x y z qx qy qz qw\n0 1 2 3 0 0 0 1\n"));
    MapManager manager;
    QSignalSpy added(&manager, &MapManager::mapAdded);
    QSignalSpy missing(&manager, &MapManager::mapFilesNotFound);
    // The map takes its name from the folder and picks up one point cloud and one trajectory from
    // the files in it.
    MapData* map = MapManager::loadMapFolder(folder.filePath(QStringLiteral("map")), Time(0, sec, true), false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name(), QStringLiteral("map"));
    EXPECT_EQ(map->pointClouds().size(), 1);
    EXPECT_EQ(map->trajectories().size(), 1);
    EXPECT_TRUE(manager.add(map));
    // The same map is refused the second time, and no second mapAdded is sent.
    EXPECT_FALSE(manager.add(map));
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(manager.checkMapsConsistency());
    EXPECT_EQ(missing.count(), 0);

    // Deleted behind the manager's back: the loss is noticed when checkMapsConsistency looks at
    // the disk again, and is reported with the map's name and the paths that are gone.
    QFile::remove(folder.filePath(QStringLiteral("map/cloud.pcd")));
    EXPECT_FALSE(manager.checkMapsConsistency());
    ASSERT_EQ(missing.count(), 1);
    EXPECT_EQ(missing[0][0].toString(), QStringLiteral("map"));
    EXPECT_EQ(missing[0][1].toStringList(), QStringList{folder.filePath(QStringLiteral("map/cloud.pcd"))});
    // This folder was not made, so there is nothing to load and the result is null instead of an
    // empty map.
    EXPECT_EQ(MapManager::loadMapFolder(folder.filePath(QStringLiteral("empty")), Time(), false), nullptr);
}

// remove() on a map is a request that the manager answers later, so that a map is not taken out
// while it is still sending its own signal.
TEST(MapManagerTest, AMapAskingToBeRemovedGoesOnTheNextPass)
{
    MapManager manager;
    QSignalSpy removed(&manager, &MapManager::mapRemoved);
    auto* kept = new MapData(QStringLiteral("kept"), QStringLiteral("kept"), true, QMatrix4x4());
    auto* asking = new MapData(QStringLiteral("asking"), QStringLiteral("asking"), true, QMatrix4x4());
    ASSERT_TRUE(manager.add(kept));
    ASSERT_TRUE(manager.add(asking));
    asking->remove();
    EXPECT_EQ(manager.maps().size(), 2); // not inside the map's own signal
    // Delivers the queued request; until then both maps are still listed.
    QCoreApplication::processEvents();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(manager.maps().keys(), QStringList{QStringLiteral("kept")});

    // A map already taken out is no longer listened to.
    ASSERT_TRUE(manager.remove(QStringLiteral("kept")));
    // The map is used after the manager has taken it out, so the test counts on the object not
    // being destroyed inside remove(). The count stays at 2: one for "asking" and one for "kept".
    kept->remove();
    QCoreApplication::processEvents();
    EXPECT_EQ(removed.count(), 2);
}

TEST(MapManagerTest, MappingRunsReplaceTemporaryMapsByTheFinalOne)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(touch(folder.filePath(QStringLiteral("run/vio/pointcloud.pcd")), "DATA ascii\n"));
    MapManager manager;
    QSignalSpy removed(&manager, &MapManager::mapRemoved);
    const QString vio = folder.filePath(QStringLiteral("run/vio"));
    // The run is announced first with its top folder; the maps then come from the "vio" folder
    // below it.
    manager.handleMappingStarted(folder.filePath(QStringLiteral("run")));
    // The second call replaces the map from the first, so one map is left and one removal was
    // signalled.
    manager.handleTemporaryMaps(vio, Time(2, sec, true));
    manager.handleTemporaryMaps(vio, Time(2, sec, true));
    ASSERT_EQ(manager.maps().size(), 1);
    EXPECT_TRUE(manager.maps().first()->isTemporary());
    EXPECT_EQ(removed.count(), 1);
    // A successful end swaps the temporary map for a lasting one from the same folder, so the
    // count stays at one.
    manager.handleMappingFinished(vio, true, Time(2, sec, true));
    ASSERT_EQ(manager.maps().size(), 1);
    EXPECT_FALSE(manager.maps().first()->isTemporary());
    // Adds a temporary map next to the final one; the failed end below has to drop it and leave
    // the final one alone.
    manager.handleTemporaryMaps(vio, Time(2, sec, true));
    manager.handleMappingFinished(QString(), false, Time());
    EXPECT_EQ(manager.maps().size(), 1) << "a failed run leaves only the maps that were there";
}

// The feed is connected before the map is added, so it has to react to the manager's news instead
// of reading the maps once at the start.
TEST(TrajectoryFeedTest, TheRobotFollowsTheFirstLoadedTrajectory)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The header row is followed by two poses, at times 0 and 1, which is why the robot ends up
    // with two positions and two camera positions.
    ASSERT_TRUE(touch(folder.filePath(QStringLiteral("map/path.traj")),
                      "t x y z qx qy qz qw\n0 1 2 3 0 0 0 1\n1 2 3 4 0 0 0 1\n"));
    Robot robot;
    MapManager maps;
    TrajectoryFeed feed(&robot, &maps);
    QSignalSpy changed(&feed, &TrajectoryFeed::trajectoryChanged);
    EXPECT_TRUE(robot.position()->isEmpty());
    maps.add(MapManager::loadMapFolder(folder.filePath(QStringLiteral("map")), Time(0, sec, true), false));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(robot.position()->size(), 2);
    EXPECT_EQ(robot.cameraPosition()->size(), 2);
}

// Each setter is called once with the default value and once with a new one, so each signal is
// expected once.
TEST(MapViewDataTest, GridSettingsSignalOnlyChanges)
{
    MapViewData view;
    EXPECT_TRUE(view.showGrid());
    EXPECT_EQ(view.gridSize(), 10);
    QSignalSpy show(&view, &MapViewData::showGridChanged);
    QSignalSpy size(&view, &MapViewData::gridSizeChanged);
    view.setShowGrid(true);
    view.setShowGrid(false);
    view.setGridSize(10);
    view.setGridSize(25);
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(size.count(), 1);
}

// While the range is automatic its bounds are those of the data. Setting bounds by hand ends that,
// and turning it back on takes up the latest data range again.
TEST(VisualParametersTest, RangeFollowsTheDataWhileAutomatic)
{
    VisualParameters parameters;
    auto& range = parameters.editRadiationDoseRateRange();
    QSignalSpy bounds(&range, &AssociatedDataRangeBase::boundsChanged);
    QSignalSpy autoBounds(&range, &AssociatedDataRangeBase::autoBoundsChanged);
    range.setDataRange(RadiationDoseRate(1, uSvh, true), RadiationDoseRate(5, uSvh, true));
    EXPECT_EQ(range.upperBound(), RadiationDoseRate(5, uSvh, true));
    range.setBounds(RadiationDoseRate(2, uSvh, true), RadiationDoseRate(3, uSvh, true));
    EXPECT_FALSE(range.autoBounds());
    // Data arriving under manual bounds is remembered but not shown: the upper bound stays at 3
    // here and becomes 9 once automatic is back on.
    range.setDataRange(RadiationDoseRate(0, uSvh, true), RadiationDoseRate(9, uSvh, true));
    EXPECT_EQ(range.upperBound(), RadiationDoseRate(3, uSvh, true));
    range.setAutoBounds(true);
    EXPECT_EQ(range.upperBound(), RadiationDoseRate(9, uSvh, true));
    // The three changes are the first data range, the manual bounds and the return to automatic;
    // the data range given in between changes no bound. The automatic flag itself turned off and
    // on again, which makes two.
    EXPECT_EQ(bounds.count(), 3);
    EXPECT_EQ(autoBounds.count(), 2);

    QSignalSpy associated(&parameters, &VisualParameters::trajectoryAssociatedDataChanged);
    // Passing true picks Radiation while automatic choice is on. After it is switched off, the
    // call with false changes nothing, so one signal is left in total.
    parameters.associateAutomatically(true);
    EXPECT_EQ(parameters.dataAssociatedWithTrajectory(), AssociatedData::Radiation);
    parameters.setAutoAssociateData(false);
    parameters.associateAutomatically(false);
    EXPECT_EQ(parameters.dataAssociatedWithTrajectory(), AssociatedData::Radiation);
    EXPECT_EQ(associated.count(), 1);
}

TEST(FlightTest, RequestSignalsCarryTheFlightAndAFilterThroughQueuedConnections)
{
    FlightFixture fixture;
    Flight* flight = fixture.flight.get();
    QSignalSpy map(flight, &Flight::askMapflight);
    flight->mapFlight(QStringLiteral("/target"));
    ASSERT_EQ(map.count(), 1);
    EXPECT_EQ(map[0][0].value<Flight*>(), flight);
    EXPECT_EQ(map[0][1].toString(), QStringLiteral("/target"));

    // The text form of the signal is matched against the name known to the meta-object, so the
    // types are written out in full. isValid catches a name that does not match, which would
    // otherwise record nothing.
    QSignalSpy filtered(flight, SIGNAL(askExportFilteredPoints(korv::Flight*, QString, korv::Flight::PointFilter)));
    ASSERT_TRUE(filtered.isValid());
    Flight::PointFilter filter;
    QObject receiver;
    // A queued call stores its arguments until the event loop runs, so the filter has to be a type
    // that Qt's meta type system can copy. That is what this connection puts to the test.
    QObject::connect(
        flight, &Flight::askExportFilteredPoints, &receiver,
        [&filter](Flight*, const QString&, const Flight::PointFilter& given) { filter = given; },
        Qt::QueuedConnection);
    // The filter passes a point exactly when it is timed, so the two calls at the end can tell the
    // delivered filter from an empty one.
    emit flight->askExportFilteredPoints(flight, QStringLiteral("/x.las"),
                                         [](ColoredDataPoint&, bool timed) { return timed; });
    ASSERT_EQ(filtered.count(), 1);
    EXPECT_FALSE(filter) << "queued: not delivered before the event loop runs";
    QCoreApplication::processEvents();
    ASSERT_TRUE(filter);
    ColoredDataPoint point;
    EXPECT_TRUE(filter(point, true));
    EXPECT_FALSE(filter(point, false));
}

// The copy has its own descriptor, points and settings with the same values, and belongs to the
// given owner.
TEST(FlightTest, CopyForExportIsIndependentOfTheOpenedFlight)
{
    FlightFixture fixture;
    auto* poi = new PointOfInterest(QStringLiteral("p"));
    poi->setName(QStringLiteral("Rust"));
    poi->addSnapshot(new Snapshot(QStringLiteral("copy-s"), new Picture(QImage(3, 3, QImage::Format_RGB32))));
    fixture.flight->pois()->addPoi(poi);
    fixture.flight->visualParameters()->setDataAssociatedWithTrajectory(AssociatedData::Radiation);
    QObject owner;
    Flight* copy = fixture.flight->copyForExport(&owner);
    EXPECT_EQ(copy->parent(), &owner);
    // A different object with equal data: both checks are needed, since a shared descriptor would
    // pass the second one alone.
    EXPECT_NE(copy->descriptor(), fixture.descriptor.get());
    EXPECT_EQ(copy->descriptor()->flight(), fixture.descriptor->flight());
    ASSERT_EQ(copy->pois()->pois().size(), 1);
    IPointOfInterest* copied = copy->pois()->pois().first();
    EXPECT_NE(copied, poi);
    EXPECT_EQ(copied->name(), QStringLiteral("Rust"));
    ASSERT_EQ(copied->snapshots().size(), 1);
    EXPECT_EQ(copied->snapshots().first()->picture()->resultingImage().size(), QSize(3, 3));
    EXPECT_EQ(copy->visualParameters()->dataAssociatedWithTrajectory(), AssociatedData::Radiation);
    // Destroys the original flight with its points. Reading the copied point afterwards shows that
    // it does not lean on them.
    fixture.flight.reset();
    EXPECT_EQ(copied->name(), QStringLiteral("Rust"));
}

// Registers the enums so that QML can use their values but not create objects of them, then reads
// one value of each through a small QML object.
TEST(MissionEnumsTest, AreRegistrableAsUncreatableQmlTypes)
{
    qmlRegisterUncreatableMetaObject(Criticality::staticMetaObject, "MissionEnums", 1, 0, "Criticality", "enums");
    qmlRegisterUncreatableMetaObject(AssociatedData::staticMetaObject, "MissionEnums", 1, 0, "AssociatedData",
                                     "enums");
    qmlRegisterUncreatableMetaObject(ColorMap::staticMetaObject, "MissionEnums", 1, 0, "ColorMap", "enums");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The QML text is compiled from memory, so there is no file to give an address for and the URL
    // is empty.
    component.setData("import QtQml\nimport MissionEnums\nQtObject { property var values: [Criticality.High, "
                      "AssociatedData.Radiation, ColorMap.Arctic] }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    // QML hands the enum values over as whole numbers, so this also pins their numbering: High is
    // 3, Radiation 1 and Arctic 3. Reordering one of these enums would fail here.
    EXPECT_EQ(object->property("values").toList(), (QVariantList{3, 1, 3}));
}

} // namespace
