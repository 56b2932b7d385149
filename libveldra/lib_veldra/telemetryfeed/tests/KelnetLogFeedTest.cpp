// The recorded-log feed on packet logs written by the runtime's own logger
// (and by the synthetic log of the whole protocol): definitions, chunks,
// progress, abort, and the load on a worker thread.

#include "DroneSide.h"

#include <connection/KelnetEndpoint.h>
#include <kelnetqt/ExplicitLogger.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Packet.h>
#include <robot/Robot.h>
#include <syntheticlog/SyntheticLog.h>
#include <telemetryfeed/KelnetLogFeed.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

using feedtest::DroneSide;
using namespace korv;

namespace {

// A packet log written by the runtime's logger from the drone's families,
// its definitions first; `definition` adds a definition frame of our own.
class LogWriter
{
public:
    // Without definitions the log says nothing of its families; a test then writes its own through
    // definition() or leaves the reader at its defaults.
    explicit LogWriter(const QString& path, bool definitions = true)
    {
        if (definitions) {
            for (const kelnetqt::FamilyDispatcher* family : drone.dispatcher.families())
                logger.addFamily(family);
        }
        QObject::connect(&drone.dispatcher, &kelnetqt::GlobalDispatcher::packetOutput, &logger,
                         &kelnetqt::Logger::packetInput);
        logger.start(path);
    }

    // Handed straight to the logger, past the drone's dispatcher. The JSON is not checked here, so
    // a test can write a broken definition.
    void definition(const QByteArray& json)
    {
        kelnetqt::Packet packet(kelnetqt::Header(), {kelnetqt::Message(kelnetqt::Identifier(0xFF, 0xFF), json)});
        logger.packetInput(packet);
    }

    void close() { logger.stop(); }

    DroneSide drone;
    kelnetqt::ExplicitLogger logger;
};

cam::CameraState cameraState(qint8 pitch, quint16 exposure)
{
    return cam::CameraState(cam::VideoOutputMode(), cam::ExposureMode(), 100, exposure, cam::WhiteBalanceMode(), 0, 0,
                            pitch, cam::Ev(), cam::CameraStatus(), cam::CameraErrors(), 0, cam::ResolutionMode(), 0, 0,
                            0, 0, 0, cam::ImageOrientation());
}

class LogFeed : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    bool load(const QString& file, TaskInfoPtr task = TaskInfoPtr::create())
    {
        // The feed lasts for one call; what it leaves behind is in the robot and in the endpoint,
        // whose family versions the tests read afterwards.
        KelnetLogFeed feed(&robot, &endpoint);
        return feed.load(file, task);
    }

    // -7 is the fallback for a family without a version. It cannot be mistaken for 0, which a
    // definition without a version sets.
    int cameraVersion() const { return endpoint.dispatcher()->familiesVersions().version(cam::CameraFamily::Id, -7); }

    QTemporaryDir folder;
    Robot robot;
    KelnetEndpoint endpoint;
};

} // namespace

TEST_F(LogFeed, OlderCameraVersionFromTheDefinition)
{
    // The drone recorded camera records of version 2 (no error bits).
    LogWriter writer(path("v2.kvn"), false);
    writer.definition(R"({"id": 14, "version": 2, "name": "Camera"})");
    // The writer's side must encode in the version that the definition announces, since the reader
    // picks the record layout from the definition.
    writer.drone.dispatcher.editFamiliesVersion().setVersion(cam::CameraFamily::Id, 2);
    writer.drone.camera.sendCameraState(cameraState(-20, 800), DroneSide::Stamped, DroneSide::at(10));
    writer.close();

    TaskInfoPtr task = TaskInfoPtr::create();
    ASSERT_TRUE(load(path("v2.kvn"), task));
    EXPECT_EQ(cameraVersion(), 2);
    ASSERT_EQ(robot.cameraState()->pitch()->size(), 1);
    EXPECT_EQ(robot.cameraState()->pitch()->at(0).value(), Angle(-20, deg, true));
    EXPECT_EQ(robot.cameraState()->exposure()->at(0).value(), Time(800, usec, true));
    EXPECT_EQ(task->title(), "Loading log file...");
    EXPECT_EQ(task->id(), "load_log");
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_EQ(task->currentProgress(), quint64(QFile(path("v2.kvn")).size()));
}

TEST_F(LogFeed, DefinitionVersions)
{
    struct Case
    {
        const char* name;
        QByteArray json;
        int version; // -7: left unset
    };
    // A version up to the family's own is applied and a missing one counts as 0. Version 9 is
    // above it, so the family stays unset, as it does when the text cannot be parsed; in both
    // cases the load still succeeds.
    const QList<Case> cases = {
        {"own version", R"({"id": 14, "version": 3})", 3},
        {"older version", R"({"id": 14, "version": 1})", 1},
        {"missing version", R"({"id": 14})", 0},
        {"newer version is not applied", R"({"id": 14, "version": 9})", -7},
        {"not JSON", "{id: 14", -7},
    };
    for (const Case& c : cases) {
        // Shadows the fixture's robot, and the next line its endpoint: a version set by one case
        // would otherwise stay in the endpoint for the next.
        Robot robot;
        KelnetEndpoint endpoint;
        LogWriter writer(path("def.kvn"), false);
        writer.definition(c.json);
        writer.close();
        KelnetLogFeed feed(&robot, &endpoint);
        ASSERT_TRUE(feed.load(path("def.kvn"), TaskInfoPtr::create())) << c.name;
        EXPECT_EQ(endpoint.dispatcher()->familiesVersions().version(cam::CameraFamily::Id, -7), c.version) << c.name;
    }
}

TEST_F(LogFeed, FramesAcrossChunksAreDecodedOnce)
{
    LogWriter writer(path("big.kvn"));
    kelnetqt::Array<quint16, 19200> pixels;
    for (int i = 0; i < 19200; ++i)
        pixels[i] = quint16(i);
    for (int i = 0; i < 3; ++i)
        writer.drone.thermal.sendThermalFrame160x120(
            thm::ThermalFrame160x120(thm::FrameInfos(quint32(i), 0), thm::FrameInfos(), pixels), DroneSide::Stamped,
            DroneSide::at(quint64(i + 1) * 1000));
    // The sample's index goes into the gyro's x, so a lost, doubled or reordered sample shows at
    // its place in the loop below.
    for (int i = 0; i < 2000; ++i)
        writer.drone.sensors.sendCameraImu(
            sens::Imu(qual::Vector3(), qual::Vector3(float(i), 0, 0, qual::Status()), quint64(i + 1), 0),
            DroneSide::Stamped, DroneSide::at(quint64(i + 1)));
    writer.close();
    const qint64 size = QFile(path("big.kvn")).size();
    // Guards the test's premise: the log must span many chunks, or no frame would have to be
    // joined from pieces.
    ASSERT_GT(size, 10 * KelnetLogFeed::ChunkSize);

    // Each thermal frame (38 KB, over several chunks) reaches its family
    // once and whole; the robot keeps none of them.
    QList<thm::ThermalFrame160x120> frames;
    // Listens on the endpoint's own family, the one the feed decodes into, because the robot has
    // nothing to show for the frames that passed.
    QObject::connect(endpoint.thermal(), &thm::ThermalFamily::thermalFrame160x120Received, endpoint.thermal(),
                     [&frames](const thm::ThermalFrame160x120& frame) { frames.append(frame); });
    TaskInfoPtr task = TaskInfoPtr::create();
    QSignalSpy progress(task.data(), &TaskInfo::progressChanged);
    ASSERT_TRUE(load(path("big.kvn"), task));
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].frameInfos().frameId(), quint32(i));
        EXPECT_EQ(frames[i].pixels()[19199], 19199);
    }
    EXPECT_TRUE(robot.thermalFrames()->isEmpty());
    ASSERT_EQ(robot.cameraImu()->size(), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(robot.cameraImu()->at(i).gyro().x(), float(i));
    // One signal per chunk, the division rounded up: with chunks of C bytes, a file of 10C + 1
    // gives 11C / C = 11.
    ASSERT_EQ(progress.size(), (size + KelnetLogFeed::ChunkSize - 1) / KelnetLogFeed::ChunkSize);
    EXPECT_EQ(progress.first().at(0).toULongLong(), quint64(KelnetLogFeed::ChunkSize));
    EXPECT_EQ(progress.last().at(0).toULongLong(), quint64(size));
    EXPECT_EQ(progress.last().at(1).toULongLong(), quint64(size));
}

TEST_F(LogFeed, AbortAfterTheFirstChunk)
{
    LogWriter writer(path("abort.kvn"), false);
    // Enough samples to fill more than one chunk; a log that fits in one would be read whole
    // before the abort could matter.
    for (int i = 0; i < 3000; ++i)
        writer.drone.sensors.sendCameraImu(sens::Imu(), DroneSide::Stamped, DroneSide::at(quint64(i + 1)));
    writer.close();

    TaskInfoPtr task = TaskInfoPtr::create();
    // The abort comes from inside the first progress signal, so the feed has to look at the task
    // between chunks.
    QObject::connect(task.data(), &TaskInfo::progressChanged, task.data(), [&task] { task->abort(); });
    EXPECT_FALSE(load(path("abort.kvn"), task));
    EXPECT_EQ(task->result(), Tasks::NoResult) << "the feed neither fails nor succeeds the task";
    EXPECT_EQ(task->currentProgress(), quint64(KelnetLogFeed::ChunkSize));
    EXPECT_GT(robot.cameraImu()->size(), 0) << "what was read stays";
    EXPECT_LT(robot.cameraImu()->size(), 3000);
}

TEST_F(LogFeed, EmptyAndMissingFiles)
{
    QFile empty(path("empty.kvn"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TaskInfoPtr task = TaskInfoPtr::create();
    QSignalSpy progress(task.data(), &TaskInfo::progressChanged);
    EXPECT_TRUE(load(path("empty.kvn"), task));
    // No bytes, no chunks, hence no progress signal, and still a success.
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(task->result(), Tasks::Success);
    EXPECT_EQ(robot.cameraImu()->size(), 0);

    task = TaskInfoPtr::create();
    EXPECT_FALSE(load(path("none.kvn"), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_TRUE(task->message().startsWith("Could not open log file: ")) << task->message().toStdString();

    // A pipe named as the log fails at once, unread.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.kvn")).constData(), 0600), 0);
    task = TaskInfoPtr::create();
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here. The feed
    // must look at the kind of file first, or this call would hang.
    EXPECT_FALSE(load(path("pipe.kvn"), task));
    EXPECT_EQ(task->result(), Tasks::Failure);
    EXPECT_TRUE(task->message().endsWith("is a named pipe, not a regular file")) << task->message().toStdString();
}

TEST_F(LogFeed, DamagedBytesAreSkipped)
{
    LogWriter writer(path("damaged.kvn"));
    writer.drone.sensors.sendCameraImu(sens::Imu(), DroneSide::Stamped, DroneSide::at(1));
    writer.close();
    const QByteArray frame = writer.drone.take();
    QFile file(path("damaged.kvn"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    file.close();
    // Opening for writing empties the file, so its content was read into memory first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five bytes of no frame lead the log and half a frame ends it. The reader must find the first
    // real frame and must not count the half: one sample sent, one read.
    file.write("stray" + log + frame.left(frame.size() / 2));
    file.close();
    ASSERT_TRUE(load(path("damaged.kvn")));
    EXPECT_EQ(robot.cameraImu()->size(), 1) << "stray bytes and the unfinished last frame are dropped";
}

TEST_F(LogFeed, SyntheticLogOfTheWholeProtocol)
{
    QString error;
    const QList<syntheticlog::SentMessage> sent =
        syntheticlog::writeLog(path("synthetic.kvn"), syntheticlog::Options{1500, 7}, &error);
    // An empty list means the log could not be written; going on would compare zero with zero.
    ASSERT_FALSE(sent.isEmpty()) << qPrintable(error);
    // Counts what was sent by family and message id, independently of the feed, as the expected
    // size of the robot's series.
    const auto count = [&sent](quint8 family, quint8 message) {
        return std::count_if(sent.begin(), sent.end(), [&](const syntheticlog::SentMessage& m) {
            return m.identifier == kelnetqt::Identifier(family, message);
        });
    };
    ASSERT_TRUE(load(path("synthetic.kvn")));
    EXPECT_EQ(robot.cameraImu()->size(), count(18, 6));
    EXPECT_EQ(robot.cameraState()->pitch()->size(), count(14, 4));
    EXPECT_EQ(robot.videoSync()->size(), count(14, 2));
    EXPECT_EQ(robot.state()->attitude()->size(), count(1, 1));
    EXPECT_EQ(robot.state()->altitude()->size(), count(1, 2));
    // The log's thermal frames, most of its bytes, are read but not kept.
    EXPECT_GT(count(21, 1), 5);
    EXPECT_TRUE(robot.thermalFrames()->isEmpty());
    EXPECT_EQ(robot.radiationLevel()->size(), count(20, 1));
    EXPECT_EQ(robot.cameraRange()->size(), count(11, 4));
    EXPECT_GT(robot.cameraImu()->size(), 100);
    EXPECT_EQ(cameraVersion(), cam::CameraFamily::Version);
}

TEST_F(LogFeed, LoadOnAWorkerThread)
{
    LogWriter writer(path("worker.kvn"));
    for (int i = 0; i < 500; ++i)
        writer.drone.sensors.sendCameraImu(sens::Imu(), DroneSide::Stamped, DroneSide::at(quint64(i + 1)));
    writer.close();

    std::unique_ptr<Robot> loaded;
    bool result = false;
    // The objects belong to the thread that makes them, so robot, endpoint and feed are made
    // inside the worker. The endpoint and the feed also end there.
    QThread* worker = QThread::create([&] {
        auto robot = std::make_unique<Robot>();
        KelnetEndpoint endpoint; // made on the worker, without parent
        KelnetLogFeed feed(robot.get(), &endpoint);
        result = feed.load(path("worker.kvn"), TaskInfoPtr::create());
        // Must run on the worker: an object can be pushed to another thread by its current one,
        // not pulled. Without it the robot would stay tied to a thread that has ended.
        robot->moveToThread(QCoreApplication::instance()->thread());
        loaded = std::move(robot);
    });
    worker->start();
    // After wait() returns true the worker is done, so result and loaded can be read without a
    // lock.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_TRUE(result);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cameraImu()->size(), 500);
    EXPECT_EQ(loaded->thread(), QThread::currentThread());
}
