// Finding flights: the older model's drives and a newer drone's share, as
// the import fixture lays them out.

#include <ingest/FileManager.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingest/Tarvo3FlightFinder.h>
#include <ingest/Tarvo3StoragesManager.h>
#include <ingestfixtures/IngestFixture.h>
#include <peers/TemporarySettings.h>

#include <robot/FlightLogbook.h>
#include <tasks/TaskInfo.h>
#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korv;
using korv::testing::IngestFixture;
using korv::testing::VideoFixture;

namespace {

// Runs the two flight finders over folders that a fixture lays out as drives or as a mounted
// share, and compares what they return with the fixture's own lists. The older model's finder is
// handed log and media folders directly. The newer model's takes logbook entries, whose prefixed
// paths a storages manager and a file manager help turn into local files. The tests work in
// temporary folders of their own, so they may rename, cut or add files, but the drive roots are
// static state that a test has to put back.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

TEST(Tarvo2FlightFinderTest, StoragesAreTheLogAndMediaFoldersAtTheDriveRoots)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(dir.path(), &error)) << error.toStdString();
    const QDir root(dir.path());
    // Three roots go in, yet each search below returns one folder: a drive without the wanted
    // folder adds nothing, and neither does the root named "absent".
    Tarvo2FlightFinder::setDriveRootsForTesting(
        QStringList{root.filePath("log-drive"), root.filePath("media-drive"), root.filePath("absent")});
    EXPECT_EQ(Tarvo2FlightFinder::findLogStorages(), QStringList{IngestFixture::logDrive(dir.path())});
    EXPECT_EQ(Tarvo2FlightFinder::findMediaStorages(), QStringList{IngestFixture::mediaDrive(dir.path())});
    Tarvo2FlightFinder::setDriveRootsForTesting(QStringList());
    EXPECT_TRUE(Tarvo2FlightFinder::findLogStorages().isEmpty());
    // The roots are static and outlast this test. Passing no list at all, unlike the empty list
    // above, ends the override for tests that run later in the same process.
    Tarvo2FlightFinder::setDriveRootsForTesting(std::nullopt);
}

TEST(Tarvo2FlightFinderTest, FindsEachLogWithItsVideos)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(dir.path(), &error)) << error.toStdString();
    // A damaged log is skipped, not fatal.
    QFile broken(QDir(IngestFixture::logDrive(dir.path())).filePath("FLT0003_20240305_110000.vlog"));
    // The name has the same form as the fixture's good logs, so the file has to be turned down for
    // its content.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("VLOG\x01");
    // QFile may still hold the written bytes in its buffer; closing flushes them, so the finder
    // meets five bytes and not an empty file.
    broken.close();

    const TaskInfoPtr info = TaskInfoPtr::create();
    const QList<FlightDescriptorData> found = Tarvo2FlightFinder::findFlights(
        {IngestFixture::logDrive(dir.path())}, {IngestFixture::mediaDrive(dir.path())}, info);
    EXPECT_EQ(info->result(), Tasks::Success);
    const auto expected = IngestFixture::model2Flights();
    // An assertion, because the loop indexes both lists with i. It also shows that the damaged log
    // added no entry.
    ASSERT_EQ(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        const FlightDescriptorData& data = found.at(i);
        EXPECT_EQ(data.robot().robotType(), DroneSpecType::Tarvo2);
        EXPECT_EQ(data.robot().robot().serialNumber(), expected.at(i).robotId);
        EXPECT_EQ(data.flightName(), expected.at(i).flightName);
        EXPECT_EQ(data.flightNumber(), expected.at(i).flightNumber);
        EXPECT_EQ(data.dateTime().toMSecsSinceEpoch(), expected.at(i).startMs);
        EXPECT_EQ(QFileInfo(data.flightLogFilePath()).fileName(), expected.at(i).stem + ".vlog");
        EXPECT_EQ(data.videoFilesPaths().size(), expected.at(i).videos);
        // The underscore belongs to the check: a video of another flight whose stem merely begins
        // with the same characters would not pass.
        for (const QString& video : fileNames(data.videoFilesPaths()))
            EXPECT_TRUE(video.startsWith(expected.at(i).stem + "_")) << video.toStdString();
        EXPECT_GT(data.flightFilesSize(), 0);
    }
    EXPECT_NE(found.at(0).uuid(), found.at(1).uuid());
    // The fixture's videos are a few bytes that no player reads: no length.
    EXPECT_FALSE(found.at(0).duration().isValid());

    // The same flights found again keep their uuids.
    const QList<FlightDescriptorData> again = Tarvo2FlightFinder::findFlights(
        {IngestFixture::logDrive(dir.path())}, {IngestFixture::mediaDrive(dir.path())}, TaskInfoPtr::create());
    ASSERT_EQ(again.size(), found.size());
    // The importer names a flight's folder after its uuid, so a uuid that changed between searches
    // would let one flight be imported twice.
    EXPECT_EQ(again.at(0).uuid(), found.at(0).uuid());

    const TaskInfoPtr aborted = TaskInfoPtr::create();
    // Aborted before the search starts: the list comes back empty although the drive holds
    // readable logs.
    aborted->abort();
    EXPECT_TRUE(Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(dir.path())}, {}, aborted).isEmpty());
    EXPECT_EQ(aborted->result(), Tasks::Aborted);
}

// A flight lasts as long as its videos play one after the other; a video
// that does not read adds nothing.
TEST(Tarvo2FlightFinderTest, TheDurationIsTheVideosLength)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(IngestFixture::makeModel2Drives(dir.path(), &error)) << error.toStdString();
    const IngestFixture::Model2Flight first = IngestFixture::model2Flights().at(0);
    // The sums below count on exactly two videos for this flight.
    ASSERT_EQ(first.videos, 2);
    const QDir media(IngestFixture::mediaDrive(dir.path()));
    const QString made = dir.filePath(QStringLiteral("made.mp4"));
    ASSERT_TRUE(VideoFixture::makeCounterVideo(made, 3, 5, 160, 120, &error)) << error.toStdString();
    ASSERT_TRUE(IngestFixture::replaceModel2Videos(dir.path(), 0, made, &error)) << error.toStdString();
    const QList<FlightDescriptorData> found = Tarvo2FlightFinder::findFlights(
        {IngestFixture::logDrive(dir.path())}, {media.path()}, TaskInfoPtr::create());
    ASSERT_EQ(found.size(), 2);
    ASSERT_TRUE(found.at(0).duration().isValid());
    // Both videos of flight 0 are now the same 3 s file, so 3 + 3 = 6. Flight 1 keeps the
    // fixture's unreadable videos, and its duration is invalid, not zero.
    EXPECT_NEAR(found.at(0).duration().value(sec), 6.0, 0.01);
    EXPECT_FALSE(found.at(1).duration().isValid());

    // One of them cut to nothing: the other one's length.
    QFile cut(media.filePath(first.stem + QStringLiteral("_002.MP4")));
    // Truncating leaves the file on the drive under its own name with no bytes, so the sum becomes
    // 3 + 0 = 3 and stays valid.
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.close();
    const QList<FlightDescriptorData> again = Tarvo2FlightFinder::findFlights(
        {IngestFixture::logDrive(dir.path())}, {media.path()}, TaskInfoPtr::create());
    ASSERT_EQ(again.size(), 2);
    EXPECT_NEAR(again.at(0).duration().value(sec), 3.0, 0.01);
}

/// The fixture's share mounted in a temporary folder, read through the
/// storages manager as the application reads it.
class Tarvo3FlightFinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Checked before anything is written, since the default QSettings used below should be the
        // temporary ones.
        ASSERT_TRUE(m_settings.isValid());
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel3Share(m_share.path(), &error)) << error.toStdString();
        // The share and this setting are in place before the manager is constructed, so it finds
        // both whenever it reads them.
        QSettings().setValue(Tarvo3StoragesManager::s_mountPointSettingsKey, m_share.path());
        m_storages = std::make_unique<Tarvo3StoragesManager>("smb://192.168.41.1/logs", nullptr, nullptr);
        for (const auto& flight : IngestFixture::model3Logbook())
            m_logbook.add(QJsonDocument(flight.entry));
    }

    // Searches with a new file manager each time, set up by the same storages manager that
    // supplies the translations and the camera root, so the three agree. The default task is
    // created anew for each call, so an abort or result never carries over from an earlier search.
    QList<FlightDescriptorData> find(const QList<FlightDescriptorData>& flights, bool listIdle,
                                     TaskInfoPtr info = TaskInfoPtr::create())
    {
        auto files = QSharedPointer<FileManager>::create();
        m_storages->setupFileManager(files.data());
        return Tarvo3FlightFinder::findFlights(flights, m_storages->pathTranslations(), m_storages->cameraRoot(),
                                               files, info, listIdle);
    }

    // Members are destroyed in reverse order, so the storages manager goes before the share's
    // folder is deleted and before the temporary settings end.
    korv::testing::TemporarySettings m_settings{"ingest-finder"};
    QTemporaryDir m_share;
    std::unique_ptr<Tarvo3StoragesManager> m_storages;
    FlightLogbook m_logbook;
};

TEST_F(Tarvo3FlightFinderTest, LogbookFlightsFoundOnTheShare)
{
    const QList<FlightDescriptorData> logbook = Tarvo3FlightFinder::logbookFlights(m_logbook);
    ASSERT_EQ(logbook.size(), 3);
    // Logbook flights still carry the drone's own prefixed paths; only the search turns them into
    // local ones.
    EXPECT_EQ(logbook.at(0).flightLogFilePath(),
              "avionics://logs/5a1f9c70-0001-4c1e-9d2b-000000000001/flight.kvn");

    const QList<FlightDescriptorData> found = find(logbook, false);
    ASSERT_EQ(found.size(), 2) << "the idle phase is left out";
    const FlightDescriptorData& first = found.at(0);
    EXPECT_EQ(first.uuid(), "5a1f9c70-0001-4c1e-9d2b-000000000001");
    EXPECT_EQ(first.robot().robotType(), DroneSpecType::Tarvo3);
    EXPECT_EQ(first.robot().robot().serialNumber(), "T3-1001");
    EXPECT_EQ(first.robotStatistics().totalFlightDuration(), Time(7200, sec, true));
    EXPECT_EQ(first.robotStatistics().totalFlightCount(), 3u);
    EXPECT_EQ(first.inspectionName(), "Tank 4");
    EXPECT_EQ(first.dateTime().toSecsSinceEpoch(), 1710000000);
    EXPECT_EQ(first.flightLogFilePath(),
              QDir(m_share.path()).filePath("avionics/logs/5a1f9c70-0001-4c1e-9d2b-000000000001/flight.kvn"));
    EXPECT_EQ(fileNames(first.videoFilesPaths()),
              QStringList({"5a1f9c70-0001-4c1e-9d2b-000000000001_001.MP4",
                           "5a1f9c70-0001-4c1e-9d2b-000000000001_002.MP4"}));
    EXPECT_EQ(fileNames(first.debugFilesPaths()), QStringList({"debug.kvn"}));
    EXPECT_FALSE(first.hasThermal());
    EXPECT_TRUE(found.at(1).hasThermal());
    EXPECT_TRUE(QFileInfo::exists(found.at(1).thermalVideoMetaDataFilePath()));
    EXPECT_TRUE(QFileInfo::exists(found.at(1).thermalVideoFilePath()));
    qint64 size = 0;
    for (const QString& path : first.flightFiles())
        size += QFileInfo(path).size();
    // The size is the sum over flightFiles(), not over the videos alone.
    EXPECT_EQ(first.flightFilesSize(), size);

    EXPECT_EQ(find(logbook, true).size(), 3) << "idle phases listed on request";
}

// A delete of a flight from the drone that was killed left its files in the
// hidden folders it moves them to first: the flight had left the import
// page. The next search puts them back, and lists the flight whole again.
TEST_F(Tarvo3FlightFinderTest, AFlightWhoseDeleteWasKilledIsListedAgain)
{
    const QList<FlightDescriptorData> logbook = Tarvo3FlightFinder::logbookFlights(m_logbook);
    // Taken before the files move, and by value, because the list that find() returns is gone once
    // this statement ends.
    const FlightDescriptorData whole = find(logbook, false).at(0);
    ASSERT_EQ(whole.videoFilesPaths().size(), 2);
    // Moved aside as a delete moves them, each in its own folder.
    QStringList hidden;
    for (const QString& file : {whole.flightLogFilePath(), whole.videoFilesPaths().at(1)}) {
        // mkdtemp() overwrites the six X characters in place, so it needs this writable buffer,
        // which afterwards holds the real folder name. The folder sits beside the file, so a plain
        // rename can move it.
        QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath() + QStringLiteral("/.removing-XXXXXX"));
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        hidden << QFile::decodeName(folder);
        ASSERT_TRUE(QFile::rename(file, hidden.last() + QLatin1Char('/') + QFileInfo(file).fileName()));
    }
    const QList<FlightDescriptorData> found = find(logbook, false);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).uuid(), whole.uuid());
    // Equal paths show that the files are back in their places, not merely listed from the hidden
    // folders.
    EXPECT_EQ(found.at(0).flightLogFilePath(), whole.flightLogFilePath());
    EXPECT_EQ(found.at(0).videoFilesPaths(), whole.videoFilesPaths());
    for (const QString& folder : std::as_const(hidden))
        EXPECT_FALSE(QFileInfo::exists(folder)) << qPrintable(folder);
}

// Paths a drone names are read only inside their storage: one leading out,
// or behind an unknown prefix, is dropped; a flight without its log is not
// listed.
TEST_F(Tarvo3FlightFinderTest, PathsLeavingTheStoragesAreDropped)
{
    QTemporaryDir outside;
    QFile secret(QDir(outside.path()).filePath("secret.MP4"));
    // The file really exists, so it can only be dropped for where it lies.
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();

    FlightDescriptorData flight = Tarvo3FlightFinder::logbookFlights(m_logbook).at(0);
    // The prefix is a known one and the way out is in the ../ steps, so looking at the prefix
    // alone would not catch it.
    const QString escape = "camera://../../" + QDir(m_share.path()).relativeFilePath(secret.fileName());
    // Four paths: one climbing out, one good, one with an unknown prefix and one plain local path.
    // Only the good one survives, and the flight stays listed with it.
    flight.setVideoFilesPaths({escape, flight.videoFilesPaths().at(0), "usb://x.MP4", "/etc/hostname"});
    const QList<FlightDescriptorData> found = find({flight}, false);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(fileNames(found.at(0).videoFilesPaths()),
              QStringList({"5a1f9c70-0001-4c1e-9d2b-000000000001_001.MP4"}));

    FlightDescriptorData noLog = flight;
    noLog.setFlightLogFilePath("avionics://../flight.kvn");
    FlightDescriptorData missing = flight;
    // This path stays inside the storage but names no file, whereas the one above leads out of it.
    missing.setFlightLogFilePath("avionics://logs/none/flight.kvn");
    // Idle phases are asked for, so the empty list comes from the logs and not from the idle
    // filter.
    EXPECT_TRUE(find({noLog, missing}, true).isEmpty());
}

TEST_F(Tarvo3FlightFinderTest, AbortEndsTheSearch)
{
    const TaskInfoPtr info = TaskInfoPtr::create();
    info->abort();
    // Without the abort this call would list three flights, idle phase included.
    EXPECT_TRUE(find(Tarvo3FlightFinder::logbookFlights(m_logbook), true, info).isEmpty());
    EXPECT_EQ(info->result(), Tasks::Aborted);
}
