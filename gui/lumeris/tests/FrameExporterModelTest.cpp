// The frame exporter model: its settings, the folder it offers first, and
// an export through the real central object on a video made by ffmpeg.

#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FrameExporterModel.h>
#include <lumerismodel/FrameExporterModelFactory.h>

#include <core/CoreNotifier.h>
#include <core/Veldra.h>
#include <core/VeldraProvider.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <mission/MapManager.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <robot/Robot.h>
#include <tasks/TaskScheduler.h>
#include <videofixtures/VideoFixture.h>

#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <memory>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

constexpr int WaitMs = 120000;

/// ffmpeg's counter video of `seconds` at `fps`, 160 x 120, in the folder.
QString counterVideo(const QTemporaryDir& folder, double seconds, int fps)
{
    EXPECT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("video.mp4"));
    QString error;
    EXPECT_TRUE(VideoFixture::makeCounterVideo(video, seconds, fps, 160, 120, &error)) << error.toStdString();
    return video;
}

Time seconds(double value)
{
    return Time(value, sec, true);
}

// An opened flight in its own folder "<temp>/flight": inspection flight
// count 3, name "Flight", its drone's video offset 2 s once `giveRobot`.
struct FlightSetup
{
    explicit FlightSetup(const QStringList& videos = {})
    {
        EXPECT_TRUE(temp.isValid());
        folder = QDir(temp.filePath(QStringLiteral("flight")));
        EXPECT_TRUE(folder.mkpath(QStringLiteral(".")));
        FlightDescriptorData data(QStringLiteral("flight-uuid"));
        data.setMission(QStringLiteral("Inspection"), QStringLiteral("Flight"), 2, QDateTime());
        data.setFlightCount(3);
        data.setVideoFilesPaths(videos);
        data.setEkvoFilePath(folder.filePath(QStringLiteral("flight-uuid.ekvo")));
        descriptor = std::make_unique<FlightDescriptor>(data);
        flight = std::make_unique<Flight>(descriptor.get(), &pois, &maps);
        robot.setVideoOffset(seconds(2));
    }

    void giveRobot() { flight->setRobot(&robot); }
    QString path(const QString& name) const { return temp.filePath(name); }

    QTemporaryDir temp;
    std::unique_ptr<FlightDescriptor> descriptor;
    PointOfInterestManager pois;
    MapManager maps;
    Robot robot;
    QDir folder;
    std::unique_ptr<Flight> flight;
};

TEST(FrameExporterModel, StartsWithTheDefaults)
{
    const FrameExporterModel model(nullptr, nullptr);
    EXPECT_EQ(model.startTime(), 0.0);
    EXPECT_EQ(model.endTime(), 0.0);
    EXPECT_EQ(model.interval(), 1.0);
    EXPECT_TRUE(model.exportPix4dProject());
    EXPECT_FALSE(model.photogramexportFast());
    EXPECT_FALSE(model.exportPix4dTemplates());
    EXPECT_TRUE(model.outputDirectory().isEmpty());
}

// Each number property: a new value notifies once, the same value again not
// at all, NaN every time (it equals nothing, itself included).
TEST(FrameExporterModel, NumbersNotifyOnlyRealChanges)
{
    FrameExporterModel model(nullptr, nullptr);
    const struct
    {
        const char* name;
        void (FrameExporterModel::*set)(double);
        double (FrameExporterModel::*get)() const;
        void (FrameExporterModel::*changed)();
    } properties[] = {
        {"startTime", &FrameExporterModel::setStartTime, &FrameExporterModel::startTime,
         &FrameExporterModel::startTimeChanged},
        {"endTime", &FrameExporterModel::setEndTime, &FrameExporterModel::endTime, &FrameExporterModel::endTimeChanged},
        {"interval", &FrameExporterModel::setInterval, &FrameExporterModel::interval,
         &FrameExporterModel::intervalChanged},
    };
    for (const auto& p : properties) {
        SCOPED_TRACE(p.name);
        QSignalSpy changed(&model, p.changed);
        (model.*p.set)(12.5);
        (model.*p.set)(12.5);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ((model.*p.get)(), 12.5);
        (model.*p.set)(NAN);
        (model.*p.set)(NAN);
        EXPECT_EQ(changed.count(), 3);
        EXPECT_TRUE(std::isnan((model.*p.get)()));
        (model.*p.set)(0.5);
        EXPECT_EQ(changed.count(), 4);
    }
}

TEST(FrameExporterModel, SwitchesNotifyOnlyRealChanges)
{
    FrameExporterModel model(nullptr, nullptr);
    const struct
    {
        const char* name;
        void (FrameExporterModel::*set)(bool);
        bool (FrameExporterModel::*get)() const;
        void (FrameExporterModel::*changed)();
    } properties[] = {
        {"exportPix4dProject", &FrameExporterModel::setExportPix4dProject, &FrameExporterModel::exportPix4dProject,
         &FrameExporterModel::exportPix4dProjectChanged},
        {"photogramexportFast", &FrameExporterModel::setPhotogramexportFast, &FrameExporterModel::photogramexportFast,
         &FrameExporterModel::photogramexportFastChanged},
        {"exportPix4dTemplates", &FrameExporterModel::setExportPix4dTemplates,
         &FrameExporterModel::exportPix4dTemplates, &FrameExporterModel::exportPix4dTemplatesChanged},
    };
    for (const auto& p : properties) {
        SCOPED_TRACE(p.name);
        QSignalSpy changed(&model, p.changed);
        const bool initial = (model.*p.get)();
        (model.*p.set)(initial);
        EXPECT_EQ(changed.count(), 0);
        (model.*p.set)(!initial);
        (model.*p.set)(!initial);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ((model.*p.get)(), !initial);
    }
}

// A folder given as a file URL is stored decoded, and the decoded text given
// again is no change; a local path is stored as it is (a "%" there is part
// of a name: the dialogs' and the typed paths come decoded).
TEST(FrameExporterModel, OutputDirectoryIsStoredDecoded)
{
    FrameExporterModel model(nullptr, nullptr);
    QSignalSpy changed(&model, &FrameExporterModel::outputDirectoryChanged);
    model.setOutputDirectory(QStringLiteral("file:///home/u/My%20Frames"));
    EXPECT_EQ(model.outputDirectory(), QStringLiteral("/home/u/My Frames"));
    model.setOutputDirectory(QStringLiteral("/home/u/My Frames"));
    model.setOutputDirectory(QStringLiteral("file:///home/u/My%20Frames"));
    EXPECT_EQ(changed.count(), 1);
    model.setOutputDirectory(QStringLiteral("file:///home/u/%C3%A9t%C3%A9"));
    EXPECT_EQ(model.outputDirectory(), QString::fromUtf8("/home/u/été"));
    EXPECT_EQ(changed.count(), 2);
    for (const QString& path : {QStringLiteral("/home/u/tank #1? 100% done"), QStringLiteral("/home/u/My%20Frames")}) {
        model.setOutputDirectory(path);
        EXPECT_EQ(model.outputDirectory(), path);
    }
    EXPECT_EQ(changed.count(), 4);
}

// The flight's "frames" folder when it is there, else the flight's folder,
// else the nearest folder above; nothing without flight.
TEST(FrameExporterModel, InitialBrowseFolderIsTheNearestExistingFolder)
{
    FlightSetup setup;
    FlightModel flightModel(setup.flight.get(), nullptr);
    const FrameExporterModel model(nullptr, &flightModel);
    EXPECT_EQ(model.initialBrowseFolder(), setup.folder.path());
    ASSERT_TRUE(setup.folder.mkpath(QStringLiteral("frames")));
    EXPECT_EQ(model.initialBrowseFolder(), setup.folder.filePath(QStringLiteral("frames")));
    ASSERT_TRUE(setup.folder.removeRecursively());
    EXPECT_EQ(model.initialBrowseFolder(), QFileInfo(setup.folder.path()).absolutePath());

    EXPECT_TRUE(FrameExporterModel(nullptr, nullptr).initialBrowseFolder().isEmpty());
    setup.flight.reset();
    EXPECT_TRUE(flightModel.dir().isEmpty());
    EXPECT_TRUE(model.initialBrowseFolder().isEmpty());
}

// Nothing is asked of the central object without flight model, flight,
// drone (its log still loading) or central object: a warning instead.
TEST(FrameExporterModel, WithoutFlightOrRobotNothingIsExported)
{
    TaskScheduler scheduler(8.0);
    NotificationCenter center;
    Veldra veldra(nullptr, &scheduler, nullptr, &center, nullptr);
    QSignalSpy added(&scheduler, &TaskScheduler::aboutToAddTask);

    FlightSetup setup;
    auto flightModel = std::make_unique<FlightModel>(setup.flight.get(), nullptr);
    const struct
    {
        const char* label;
        IVeldra* veldra;
        FlightModel* flight;
        bool robot;
    } cases[] = {
        {"no robot", &veldra, flightModel.get(), false},
        {"no flight model", &veldra, nullptr, true},
        {"no central object", nullptr, flightModel.get(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.robot)
            setup.giveRobot();
        FrameExporterModel model(c.veldra, c.flight);
        model.setOutputDirectory(setup.path(QStringLiteral("out")));
        veldratest::LogCapture log;
        model.exportFrames();
        EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("No flight or robot to export frames")).size(), 1);
    }
    FrameExporterModel model(&veldra, flightModel.get());
    setup.flight.reset();
    veldratest::LogCapture log;
    model.exportFrames();
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("No flight or robot to export frames")).size(), 1);
    flightModel.reset();
    model.exportFrames();
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("No flight or robot to export frames")).size(), 2);

    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(setup.path(QStringLiteral("out"))));
}

TEST(FrameExporterModelFactory, OneInstanceMadeAgainAfterItsDeletion)
{
    QPointer<FrameExporterModelFactory> first = FrameExporterModelFactory::get();
    ASSERT_TRUE(first);
    EXPECT_EQ(FrameExporterModelFactory::provider(nullptr, nullptr), first.data());
    EXPECT_EQ(first->parent(), nullptr);
    delete first.data();
    FrameExporterModelFactory* second = FrameExporterModelFactory::get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FrameExporterModelFactory::get(), second);
}

// The number of frames shown is the number asked for: one every interval
// from the start, before the end.
TEST(FrameExporterModel, FrameCountFollowsTheStretchAndTheInterval)
{
    const struct
    {
        double start, end, interval;
        int count;
    } cases[] = {
        {0, 10, 1, 10},      {0, 10, 0.5, 20},   {1, 4.5, 1.0 / 3, 10}, {0, 10, 1.0 / 3, 30}, {0, 10, 1 / 0.3, 3},
        {0, 10, 10, 1},      {0, 9.99, 10, 0},   {5, 5, 1, 0},          {6, 5, 1, 0},         {0, 10, 0, 0},
        {0, 10, -1, 0},      {0, NAN, 1, 0},     {0, 10, INFINITY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end << " every " << c.interval);
        FrameExporterModel model(nullptr, nullptr);
        model.setStartTime(c.start);
        model.setEndTime(c.end);
        model.setInterval(c.interval);
        EXPECT_EQ(model.frameCount(), c.count);
    }
    FrameExporterModel model(nullptr, nullptr);
    QSignalSpy changed(&model, &FrameExporterModel::frameCountChanged);
    model.setEndTime(4);
    model.setStartTime(1);
    model.setInterval(0.5);
    model.setInterval(0.5);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model.frameCount(), 6);
}

// The central object on a running scheduler, published for the factory,
// with the notifier.
struct ExportServices
{
    ExportServices()
    {
        veldra.setNotifier(&notifier);
        VeldraProvider::set(&veldra);
        scheduler.start();
    }
    ~ExportServices() { VeldraProvider::set(nullptr); }

    QString lastNotification() const
    {
        const QList<NotificationData> history = center.history();
        return history.isEmpty() ? QString() : history.last().title() + ": " + history.last().message();
    }

    TaskScheduler scheduler{8.0};
    NotificationCenter center;
    CoreNotifier notifier{&center};
    Veldra veldra{nullptr, &scheduler, nullptr, &center, nullptr};
};

// Video seconds 10 to 20 every 2 s, the drone's video starting 2 s into the
// log: the central object is asked for log times 12 s to 20 s, so the five
// frames carry the video times 10 s to 18 s in their names. The exporter
// comes from the factory over the published central object and belongs to
// the given parent.
TEST(FrameExporterModelFactory, ExportsTheVideoTimesChosen)
{
    QTemporaryDir videos;
    const QString video = counterVideo(videos, 21, 2);
    ExportServices services;

    FlightSetup setup({video});
    setup.giveRobot();
    FlightModel flightModel(setup.flight.get(), nullptr);
    QObject panel;
    FrameExporterModel* model = FrameExporterModelFactory::get()->create(&flightModel, &panel);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), &panel);
    model->setStartTime(10);
    model->setEndTime(20);
    model->setInterval(2);
    model->setExportPix4dProject(false);
    const QDir out(setup.path(QStringLiteral("My Frames")));
    model->setOutputDirectory(QUrl::fromLocalFile(out.path()).toString(QUrl::FullyEncoded));
    ASSERT_EQ(model->outputDirectory(), out.path());

    QSignalSpy finished(&services.veldra, &IVeldra::frameExportFinished);
    EXPECT_EQ(model->frameCount(), 5);
    model->exportFrames();
    ASSERT_TRUE(finished.wait(WaitMs));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(finished[0][1].value<QDir>(), out);
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name),
              QStringList({"3-Flight-10000.jpg", "3-Flight-12000.jpg", "3-Flight-14000.jpg", "3-Flight-16000.jpg",
                           "3-Flight-18000.jpg"}));
    EXPECT_EQ(VideoFixture::identify(out.filePath(QStringLiteral("3-Flight-18000.jpg"))), "JPEG 160x120");
}

// The whole video, as the panel starts: as many pictures as the count says,
// a project naming them, and a success. A drone whose log gives no video
// offset (the older model's) has its video start with the log, as the
// player shows it: its frames are taken at the same times.
TEST(FrameExporterModelFactory, TheWholeVideoIsExportedAsCounted)
{
    QTemporaryDir videos;
    const QString video = counterVideo(videos, 10, 5);
    ExportServices services;

    for (const bool offsetKnown : {true, false}) {
        SCOPED_TRACE(offsetKnown ? "video offset 2 s" : "no video offset");
        FlightSetup setup({video});
        if (!offsetKnown)
            setup.robot.setVideoOffset(Time());
        setup.giveRobot();
        FlightModel flightModel(setup.flight.get(), nullptr);
        QObject panel;
        FrameExporterModel* model = FrameExporterModelFactory::get()->create(&flightModel, &panel);
        model->setStartTime(0);
        model->setEndTime(10);
        model->setInterval(1);
        const QDir out(setup.path(QStringLiteral("frames")));
        model->setOutputDirectory(out.path());
        ASSERT_EQ(model->frameCount(), 10);

        QSignalSpy finished(&services.veldra, &IVeldra::frameExportFinished);
        model->exportFrames();
        ASSERT_TRUE(finished.wait(WaitMs));
        EXPECT_TRUE(finished[0][0].toBool()) << services.lastNotification().toStdString();
        EXPECT_EQ(services.lastNotification(), "Frame export finished: ");
        QStringList expected;
        for (int s = 0; s < 10; ++s)
            expected << QStringLiteral("3-Flight-%1.jpg").arg(s * 1000);
        expected << QStringLiteral("3-Flight.p4d");
        expected.sort();
        EXPECT_EQ(out.entryList(QDir::Files, QDir::Name), expected);
    }

    // Nothing to export: nothing asked.
    FlightSetup setup({video});
    setup.giveRobot();
    FlightModel flightModel(setup.flight.get(), nullptr);
    FrameExporterModel model(&services.veldra, &flightModel);
    model.setStartTime(4);
    model.setEndTime(4);
    QSignalSpy added(&services.scheduler, &TaskScheduler::aboutToAddTask);
    veldratest::LogCapture log;
    model.exportFrames();
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("No frame to export")).size(), 1);
    EXPECT_TRUE(added.isEmpty());
}

} // namespace
