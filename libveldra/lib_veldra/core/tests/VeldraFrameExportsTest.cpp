// The central object's frame and point-of-interest exports, end to end: the
// operation, its task on a running scheduler, the files written (checked
// with ffmpeg's and ImageMagick's own tools), the notification, the analytics
// event and the signal.

#include <core/CoreNotifier.h>
#include <core/Veldra.h>

#include <analytics/AnalyticsDatabase.h>
#include <analytics/MixPanelApi.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/NotificationCenter.h>
#include <photogramexport/Pix4dProjectWriter.h>
#include <robot/Robot.h>
#include <tasks/TaskScheduler.h>
#include <videofixtures/VideoFixture.h>

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>
#include <veldratest/ProcessMemory.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <memory>

using namespace korv;
using korv::testing::VideoFixture;

namespace {

constexpr int Fps = 5;
// The flight's two videos, played one after the other: 8.4 s and 2 s.
constexpr double FirstVideoSeconds = 8.4;
constexpr double SecondVideoSeconds = 2.0;
constexpr int WaitMs = 120000;

Time seconds(double value)
{
    return Time(value, sec, true);
}

using coretest::fileNames;
using coretest::readFile;
using coretest::writeFile;

// The central object on a running scheduler, with the notifier and an
// analytics client that records into its own database.
class VeldraExportsBase : public ::testing::Test
{
protected:
    VeldraExportsBase()
        : m_notifier(&m_center),
          m_veldra(nullptr, &m_scheduler, nullptr, &m_center, nullptr),
          m_analytics(nullptr, QString(), QString(), 0, QStringLiteral("1.0")),
          m_database(m_temp.filePath(QStringLiteral("analytics.sqlite")))
    {
        m_veldra.setNotifier(&m_notifier);
        m_analytics.setDatabase(&m_database);
        m_veldra.setAnalytics(&m_analytics);
        m_scheduler.start();
    }

    // The flight: inspection flight count 3, name "Flight", its drone's
    // video offset 2 s.
    void makeFlight(const QStringList& videos)
    {
        m_flight.reset();
        FlightDescriptorData data(QStringLiteral("flight-uuid"));
        data.setMission(QStringLiteral("Inspection"), QStringLiteral("Flight"), 2, QDateTime());
        data.setFlightCount(3);
        data.setDuration(seconds(42));
        data.setVideoFilesPaths(videos);
        data.editRobot()->editRobot()->setSerialNumber(QStringLiteral("SN-17"));
        data.editRobot()->editRobot()->setFirmwareVersion(QStringLiteral("2024.01.3"));
        m_descriptor = std::make_unique<FlightDescriptor>(data);
        m_pois = std::make_unique<PointOfInterestManager>();
        m_maps = std::make_unique<MapManager>();
        m_flight = std::make_unique<Flight>(m_descriptor.get(), m_pois.get(), m_maps.get());
        m_robot.setVideoOffset(seconds(2));
        m_flight->setRobot(&m_robot);
    }

    static void SetUpTestSuite() { s_dir = std::make_unique<QTemporaryDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    // One of the fixture videos, made on first use (each test runs in a
    // process of its own): the two 1080p parts of the flight and a small one.
    static QString video(const char* name)
    {
        const QString path = s_dir->filePath(QString::fromUtf8(name));
        if (QFile::exists(path))
            return path;
        const bool small = qstrcmp(name, "small.mp4") == 0;
        const double length = small ? 4.0 : qstrcmp(name, "first.mp4") == 0 ? FirstVideoSeconds : SecondVideoSeconds;
        QString error;
        EXPECT_TRUE(VideoFixture::makeCounterVideo(path, length, Fps, small ? 320 : 1920, small ? 240 : 1080, &error))
            << error.toStdString();
        return path;
    }

    QString lastTitle() const
    {
        const QList<NotificationData> history = m_center.history();
        return history.isEmpty() ? QString() : history.last().title();
    }

    // The stored events of that name, their properties as JSON objects.
    QList<QJsonObject> events(const QString& name) const
    {
        QList<QJsonObject> found;
        for (const QString& row : coretest::sqliteRows(
                 m_database.filePath(),
                 QStringLiteral("SELECT properties FROM events WHERE name = '%1' ORDER BY id").arg(name)))
            found.append(QJsonDocument::fromJson(row.toUtf8()).object());
        return found;
    }

    QTemporaryDir m_temp;
    TaskScheduler m_scheduler{8.0};
    NotificationCenter m_center;
    CoreNotifier m_notifier;
    Veldra m_veldra;
    MixPanelApi m_analytics;
    AnalyticsDatabase m_database;
    Robot m_robot;
    std::unique_ptr<FlightDescriptor> m_descriptor;
    std::unique_ptr<PointOfInterestManager> m_pois;
    std::unique_ptr<MapManager> m_maps;
    std::unique_ptr<Flight> m_flight;

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> VeldraExportsBase::s_dir;

class VeldraFrameExportTest : public VeldraExportsBase
{
protected:
    // Runs the export and waits for its signal; answers the signal's success.
    bool exportAndWait(const IVeldra::FrameExportRange& range, const QDir& folder,
                       const IVeldra::Pix4dProjectOptions& options = {})
    {
        QSignalSpy finished(&m_veldra, &IVeldra::frameExportFinished);
        EXPECT_TRUE(m_veldra.exportFrames(m_flight.get(), range, folder, options));
        EXPECT_TRUE(finished.wait(WaitMs));
        EXPECT_EQ(finished.size(), 1);
        if (finished.isEmpty())
            return false;
        EXPECT_EQ(finished[0][1].value<QDir>(), folder);
        return finished[0][0].toBool();
    }
};

// 10 s to 12 s of the flight every second, the video starting 2 s into the
// flight: the frames at 8, 9 and 10 s of video, the first from the first
// video, the others 0.6 s and 1.6 s into the second. Each picture is ffmpeg's
// own frame at that time, closer to it than to the next frame, at the
// video's full size; the project names them, the templates are copied.
TEST_F(VeldraFrameExportTest, FramesAreTheVideosFramesAtTheirTimes)
{
    makeFlight({video("first.mp4"), video("second.mp4")});
    const QDir out(m_temp.filePath(QStringLiteral("frames")));
    ASSERT_TRUE(exportAndWait({seconds(10), seconds(12), seconds(1)}, out, {true, true, true}));
    EXPECT_EQ(fileNames(out), QStringList({"3-Flight-10000.jpg", "3-Flight-8000.jpg", "3-Flight-9000.jpg",
                                         "3-Flight.p4d", "Tarvo2 Fast.tmpl", "Tarvo2 Robust.tmpl"}));
    EXPECT_EQ(lastTitle(), "Frame export finished");

    const struct
    {
        const char* file;
        const char* video;
        double at;
    } frames[] = {{"3-Flight-8000.jpg", "first.mp4", 8.0},
                  {"3-Flight-9000.jpg", "second.mp4", 0.6},
                  {"3-Flight-10000.jpg", "second.mp4", 1.6}};
    const QString own = m_temp.filePath(QStringLiteral("own.png"));
    const QString next = m_temp.filePath(QStringLiteral("next.png"));
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.file);
        const QString jpeg = out.filePath(QString::fromUtf8(frame.file));
        EXPECT_EQ(VideoFixture::identify(jpeg), "JPEG 1920x1080");
        ASSERT_TRUE(VideoFixture::frameAt(video(frame.video), frame.at, own));
        ASSERT_TRUE(VideoFixture::frameAt(video(frame.video), frame.at + 1.0 / Fps, next));
        const double match = VideoFixture::psnr(jpeg, own);
        EXPECT_GT(match, 30.0);
        EXPECT_GT(match, VideoFixture::psnr(jpeg, next) + 10.0);
    }
    const QByteArray project = readFile(out.filePath("3-Flight.p4d"));
    EXPECT_TRUE(project.contains("Tarvo2 Fast"));
    EXPECT_TRUE(project.contains(out.filePath("3-Flight-10000.jpg").toUtf8()));

    const QList<QJsonObject> detail = events(QStringLiteral("export_frames_result_detail"));
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail[0]["uuid"].toString(), "flight-uuid");
    EXPECT_EQ(detail[0]["drone_id"].toString(), "SN-17");
    EXPECT_EQ(detail[0]["firmware_version"].toString(), "2024.01.3");
    EXPECT_EQ(detail[0]["flight_duration"].toDouble(), 42.0);
    EXPECT_TRUE(detail[0]["export_project"].toBool());
    EXPECT_TRUE(detail[0]["fast_processing"].toBool());
    EXPECT_TRUE(detail[0]["export_templates"].toBool());
}

// The whole of a 4 s video starting 2 s into the flight, every second from
// 2 s to 6 s of the flight: five frames, the last the video's last picture,
// which the player shows at its end.
TEST_F(VeldraFrameExportTest, AnExportToTheVideosEndEndsWithItsLastPicture)
{
    makeFlight({video("small.mp4")});
    const QDir out(m_temp.filePath(QStringLiteral("whole")));
    EXPECT_TRUE(exportAndWait({seconds(2), seconds(6), seconds(1)}, out, {false, false, false}))
        << m_center.history().last().message().toStdString();
    EXPECT_EQ(fileNames(out), QStringList({"3-Flight-0.jpg", "3-Flight-1000.jpg", "3-Flight-2000.jpg",
                                           "3-Flight-3000.jpg", "3-Flight-4000.jpg"}));
    const QString own = m_temp.filePath(QStringLiteral("own.png"));
    const QString before = m_temp.filePath(QStringLiteral("before.png"));
    ASSERT_TRUE(VideoFixture::frameAt(video("small.mp4"), 4.0 - 1.0 / Fps, own));
    ASSERT_TRUE(VideoFixture::frameAt(video("small.mp4"), 4.0 - 2.0 / Fps, before));
    const QString last = out.filePath(QStringLiteral("3-Flight-4000.jpg"));
    // Closer to the last picture than to the one before it (the small
    // video's JPEG keeps less of it than a large one's).
    const double match = VideoFixture::psnr(last, own);
    EXPECT_GT(match, 25.0);
    EXPECT_GT(match, VideoFixture::psnr(last, before) + 10.0) << match;
}

// Failures end as failed tasks, with or without a project, and the text
// says why: a video cut short (the sanitizer run reads it too), frames past
// the videos' end, a video that cannot be read. The steps after a failed one
// are not tried, and the frames written are taken away again.
TEST_F(VeldraFrameExportTest, FailedVideosFailTheExport)
{
    const QString cut = m_temp.filePath(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(VideoFixture::truncatedCopy(video("small.mp4"), cut, QFileInfo(video("small.mp4")).size() / 2));
    const QString missing = m_temp.filePath(QStringLiteral("missing.mp4"));
    const QString cutFrame = QStringLiteral(" of ") + cut;
    const QString missingVideo = QStringLiteral("Could not read the video ") + missing;
    const struct
    {
        const char* label;
        QStringList videos;
        double from, to;
        bool project;
        QString reason;
    } cases[] = {
        {"truncated", {cut}, 2.1, 5.9, false, cutFrame},
        {"truncated with project", {cut}, 2.1, 5.9, true, cutFrame},
        {"past the end", {video("small.mp4")}, 5, 7, true, "2 of 5 frames lie outside the videos"},
        {"unreadable", {missing}, 2, 3, true, missingVideo},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        makeFlight(c.videos);
        const QDir out(m_temp.filePath(QStringLiteral("out-%1/frames").arg(++n)));
        EXPECT_FALSE(exportAndWait({seconds(c.from), seconds(c.to), seconds(0.5)}, out, {c.project, false, true}));
        EXPECT_EQ(lastTitle(), "Frame export failed");
        const QString message = m_center.history().last().message();
        EXPECT_TRUE(message.startsWith("Failed to export frames: ")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        // Nothing is left of a failed export: no frame, no project, no
        // template, not the folders it made.
        EXPECT_FALSE(QFileInfo::exists(m_temp.filePath(QStringLiteral("out-%1").arg(n))));
    }
    // Files that were in the folder stay, and so does the folder.
    makeFlight({cut});
    const QDir mine(m_temp.filePath(QStringLiteral("mine")));
    ASSERT_TRUE(mine.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(writeFile(mine.filePath("keep.txt"), "mine"));
    EXPECT_FALSE(exportAndWait({seconds(2.1), seconds(5.9), seconds(0.5)}, mine, {false, false, false}));
    EXPECT_EQ(fileNames(mine), QStringList({"keep.txt"}));
}

// A project or templates that cannot be written say so, with the place, and
// the failed export takes away what it wrote (the frames, the project, the
// template it did copy); what was in the folder before stays.
TEST_F(VeldraFrameExportTest, AFailedProjectOrTemplateCopySaysWhyAndLeavesNothing)
{
    makeFlight({video("small.mp4")});
    const QDir out(m_temp.filePath(QStringLiteral("project")));
    ASSERT_TRUE(QDir().mkpath(out.filePath("3-Flight.p4d")));
    EXPECT_FALSE(exportAndWait({seconds(2), seconds(3), seconds(1)}, out, {true, false, true}));
    EXPECT_EQ(m_center.history().last().message(),
              "Failed to generate Pix4D project: " + out.filePath("3-Flight.p4d") + " is a folder, not a regular file");
    EXPECT_EQ(fileNames(out), QStringList());
    EXPECT_TRUE(QFileInfo(out.filePath("3-Flight.p4d")).isDir());

    const QDir templates(m_temp.filePath(QStringLiteral("templates")));
    ASSERT_TRUE(QDir().mkpath(templates.path()));
    ASSERT_TRUE(writeFile(templates.filePath(Pix4dProjectWriter::FastTemplateName + ".tmpl"), "mine"));
    ASSERT_TRUE(writeFile(templates.filePath("3-Flight-1000.jpg"), "old"));
    EXPECT_FALSE(exportAndWait({seconds(3), seconds(4), seconds(1)}, templates, {true, false, true}));
    EXPECT_EQ(m_center.history().last().message(), "Failed to copy Pix4D project templates: "
                                                        + templates.absolutePath()
                                                        + " already holds templates of those names");
    EXPECT_EQ(fileNames(templates), QStringList({"3-Flight-1000.jpg", Pix4dProjectWriter::FastTemplateName + ".tmpl"}));
    EXPECT_EQ(readFile(templates.filePath(Pix4dProjectWriter::FastTemplateName + ".tmpl")), "mine");
}

TEST_F(VeldraFrameExportTest, RefusesWhatCannotBeExported)
{
    makeFlight({m_temp.filePath(QStringLiteral("never-read.mp4"))});
    const QDir out(m_temp.filePath(QStringLiteral("refused")));
    QSignalSpy added(&m_scheduler, &TaskScheduler::aboutToAddTask);
    for (const Time& interval : {seconds(0), seconds(-1), Time()}) {
        veldratest::LogCapture log;
        EXPECT_FALSE(m_veldra.exportFrames(m_flight.get(), {seconds(2), seconds(3), interval}, out, {}));
        EXPECT_EQ(log.count(QtCriticalMsg), 1);
    }
    Flight noRobot(m_descriptor.get(), m_pois.get(), m_maps.get());
    EXPECT_FALSE(m_veldra.exportFrames(&noRobot, {seconds(2), seconds(3), seconds(1)}, out, {}));
    EXPECT_FALSE(m_veldra.exportFrames(nullptr, {seconds(2), seconds(3), seconds(1)}, out, {}));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(out.exists());
}

// An export aborted once its second frame is saved removes what it made and
// nothing else: not the files of the folder, not a frame it wrote over, not
// the project and templates an earlier export left there.
TEST_F(VeldraFrameExportTest, AbortLeavesOnlyTheFilesThatWereThere)
{
    makeFlight({video("small.mp4")});
    const QDir out(m_temp.filePath(QStringLiteral("aborted")));
    ASSERT_TRUE(exportAndWait({seconds(2.2), seconds(2.4), seconds(0.2)}, out, {true, false, true}));
    ASSERT_TRUE(writeFile(out.filePath("keep.txt"), "mine"));
    ASSERT_TRUE(writeFile(out.filePath("3-Flight-1000.jpg"), "old"));
    const QStringList before = fileNames(out);
    ASSERT_EQ(before.size(), 7);

    // The task's information holds these connections: they hold it weakly.
    QObject::connect(&m_scheduler, &TaskScheduler::aboutToAddTask, [](const TaskPtr& task) {
        const QWeakPointer<TaskInfo> info = task->info();
        QObject::connect(task->info().data(), &TaskInfo::subTaskAdded, [info](const TaskInfoPtr& sub) {
            QObject::connect(sub.data(), &TaskInfo::progressChanged, [info](quint64 current, quint64) {
                if (const TaskInfoPtr running = info.toStrongRef(); running && current >= 2)
                    running->abort();
            });
        });
    });
    EXPECT_FALSE(exportAndWait({seconds(2.5), seconds(4.5), seconds(0.5)}, out, {true, false, true}));
    EXPECT_EQ(lastTitle(), "Frame export aborted");
    EXPECT_EQ(fileNames(out), before);
    EXPECT_EQ(readFile(out.filePath("keep.txt")), "mine");
}

// A frame's name that leads to a device (a link to a null device of the
// test's own) is never written into: the export fails and says why, the
// device stays what it was, and no other frame lands in the folder.
TEST_F(VeldraFrameExportTest, AFrameIsNeverWrittenIntoADevice)
{
    makeFlight({video("small.mp4")});
    const QDir out(m_temp.filePath(QStringLiteral("device")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    if (!veldratest::makeHostile(out.filePath("3-Flight-1000.jpg"), veldratest::Hostile::DeviceLink,
                                 m_temp.filePath(QStringLiteral("devices"))))
        GTEST_SKIP() << "no device node can be made here";
    const QString device = veldratest::describe(out.filePath("3-Flight-1000.jpg"));
    EXPECT_FALSE(exportAndWait({seconds(2.5), seconds(3.5), seconds(0.5)}, out, {true, false, false}));
    EXPECT_EQ(lastTitle(), "Frame export failed");
    EXPECT_EQ(m_center.history().last().message(),
              "Failed to export frames: Could not write the frame " + out.filePath("3-Flight-1000.jpg") + ": "
                  + out.filePath("3-Flight-1000.jpg") + " is a character device, not a regular file");
    EXPECT_EQ(fileNames(out), QStringList({"3-Flight-1000.jpg"}));
    EXPECT_EQ(veldratest::describe(out.filePath("3-Flight-1000.jpg")), device);
}

class VeldraPoiExportTest : public VeldraExportsBase
{
protected:
    void addPoi(const QString& id, const QString& name, const QColor& colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        auto* picture = new Picture(image);
        auto* point = new PointAnnotation(picture->properties());
        point->setPosition(QPointF(0.5, 0.5));
        picture->addAnnotation(point);
        auto* poi = new PointOfInterest(id);
        poi->setName(name);
        poi->addSnapshot(new Snapshot(id + QStringLiteral("-s"), picture));
        m_pois->addPoi(poi);
    }
};

// One picture whose file cannot be written (a folder holds its name) fails
// the export, and a failed export takes its other pictures away again;
// nothing lands outside the folder. A point named "../x" is saved under
// what of its name a file name holds, a point without a name under its id.
TEST_F(VeldraPoiExportTest, PicturesNotSavedFailTheExport)
{
    const struct
    {
        const char* label;
        bool blocked;
        bool escaping;
        bool unnamed;
        QStringList written;
    } cases[] = {
        {"all saved", false, false, false, {"a_1.jpg", "b_1.jpg"}},
        {"cannot be written", true, false, false, {}},
        {"../x", false, true, false, {"___x_1.jpg", "a_1.jpg", "b_1.jpg"}},
        {"both", true, true, true, {}},
        {"unnamed", false, false, true, {"a_1.jpg", "b_1.jpg", "poi-y_1.jpg"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        makeFlight({});
        addPoi("poi-a", "a", Qt::red);
        addPoi("poi-b", "b", Qt::green);
        const QString folder = m_temp.filePath(QStringLiteral("pois-%1/out").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.blocked) {
            addPoi("poi-c", "c", Qt::blue);
            ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("c_1.jpg")));
        }
        if (c.escaping)
            addPoi("../x", "../x", Qt::yellow);
        if (c.unnamed)
            addPoi("poi-y", "", Qt::cyan);

        QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
        ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder));
        ASSERT_TRUE(finished.wait(WaitMs));
        const bool success = !c.blocked;
        EXPECT_EQ(finished[0][0].toBool(), success);
        EXPECT_EQ(finished[0][1].value<QDir>(), QDir(folder));
        EXPECT_EQ(lastTitle(), success ? "POIs export finished" : "POIs export failed");
        for (const QString& name : c.written) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(VideoFixture::identify(QDir(folder).filePath(name)), "JPEG 64x48");
        }
        QStringList files = fileNames(QDir(folder));
        EXPECT_EQ(files, c.written);
        EXPECT_EQ(fileNames(QDir(folder + "/..")), QStringList());
        ASSERT_EQ(events(QStringLiteral("export_pois_result_detail")).size(), n);
    }
}

// Points of one name, a point whose name holds what no file name can and a
// point hidden on the 3D view each have their picture written, under their
// own name.
TEST_F(VeldraPoiExportTest, EveryPictureIsWrittenUnderItsPointsName)
{
    makeFlight({});
    const QList<QPair<QString, QColor>> points = {
        {"POI 5", Qt::red}, {"POI 5", Qt::green}, {"Crack/north?", Qt::blue}, {"Hidden", Qt::yellow}};
    int n = 0;
    for (const auto& [name, colour] : points) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        auto* poi = new PointOfInterest(QStringLiteral("poi-%1").arg(++n));
        poi->setName(name);
        poi->addSnapshot(new Snapshot(poi->id() + QStringLiteral("-s"), new Picture(image)));
        poi->setEnabled(name != QLatin1String("Hidden"));
        m_pois->addPoi(poi);
    }
    const QDir folder(m_temp.filePath(QStringLiteral("named")));
    QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
    ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder.path()));
    ASSERT_TRUE(finished.wait(WaitMs));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(fileNames(folder),
              QStringList({"Crack_north__1.jpg", "Hidden_1.jpg", "POI 5 (2)_1.jpg", "POI 5_1.jpg"}));
    // Each file holds its own point's picture.
    const QList<QPair<QString, QColor>> expected = {{"POI 5_1.jpg", Qt::red},
                                                    {"POI 5 (2)_1.jpg", Qt::green},
                                                    {"Crack_north__1.jpg", Qt::blue},
                                                    {"Hidden_1.jpg", Qt::yellow}};
    for (const auto& [name, colour] : expected) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(folder.filePath(name));
        ASSERT_FALSE(image.isNull());
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_LT(std::abs(middle.red() - colour.red()) + std::abs(middle.green() - colour.green())
                      + std::abs(middle.blue() - colour.blue()),
                  40)
            << middle.name().toStdString();
    }
}

// A picture is exported as the screen shows it: its contrast and brightness
// as set and its annotations drawn, in the point-of-interest export and in
// the report alike; the picture's own image keeps its colours.
TEST_F(VeldraPoiExportTest, PicturesAreExportedInTheirColoursAsSet)
{
    m_veldra.setReportTemplateFile(QStringLiteral(FRAMEEXPORT_REPORT_TEMPLATE));
    makeFlight({});
    addPoi("poi-a", "a", QColor(200, 100, 50));
    IPicture* picture = m_pois->pois().value(QStringLiteral("poi-a"))->snapshots().first()->picture();
    picture->editProperties()->setBrightness(-40);
    const QDir folder(m_temp.filePath(QStringLiteral("coloured")));
    QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
    ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder.path()));
    ASSERT_TRUE(finished.wait(WaitMs));
    ASSERT_TRUE(finished[0][0].toBool());

    const QString report = m_temp.filePath(QStringLiteral("coloured.docx"));
    QSignalSpy reported(&m_veldra, &IVeldra::exportFinishedCalled);
    m_veldra.createDocxReport(m_flight.get(), report);
    ASSERT_TRUE(reported.wait(WaitMs));
    ASSERT_TRUE(reported[0][0].toBool());
    const QString media = m_temp.filePath(QStringLiteral("coloured-poi1.jpg"));
    VideoFixture::run(QStringLiteral("python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys, zipfile; open(sys.argv[2], 'wb').write("
                                      "zipfile.ZipFile(sys.argv[1]).read('word/media/poi1.jpg'))"),
                       report, media});

    for (const QString& file : {folder.filePath(QStringLiteral("a_1.jpg")), media}) {
        SCOPED_TRACE(file.toStdString());
        const QImage written(file);
        ASSERT_EQ(written.size(), QSize(64, 48));
        // Away from the annotation's marker, in the top left corner.
        const QColor pixel = written.pixelColor(40, 40);
        EXPECT_NEAR(pixel.red(), 160, 4);
        EXPECT_NEAR(pixel.green(), 60, 4);
        EXPECT_NEAR(pixel.blue(), 10, 4);
    }
    EXPECT_EQ(picture->resultingImage().pixelColor(40, 40), QColor(200, 100, 50));
}

// The export decodes, draws and writes one picture at a time, on a worker:
// its memory does not grow with the number of pictures (large ones, read
// from their files as an opened flight reads them).
TEST_F(VeldraPoiExportTest, AnExportsPeakDoesNotGrowWithItsPictures)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's quarantine holds what is freed";
    const QSize size(2000, 1500);
    int run = 0;
    const auto peakOf = [&](int count) -> qint64 {
        makeFlight({});
        const QList<Picture*> pictures =
            missionfixtures::picturesFromFiles(QDir(m_temp.path()), QStringLiteral("large-%1").arg(run), count, size);
        EXPECT_EQ(pictures.size(), count);
        for (int i = 0; i < pictures.size(); ++i) {
            Picture* picture = pictures[i];
            auto* point = new PointAnnotation(picture->properties());
            point->setPosition(QPointF(100.5, 100.5));
            picture->addAnnotation(point);
            auto* poi = new PointOfInterest(QStringLiteral("poi-%1").arg(i));
            poi->setName(QStringLiteral("P%1").arg(i));
            poi->addSnapshot(new Snapshot(poi->id() + QStringLiteral("-s"), picture));
            m_pois->addPoi(poi);
        }
        const QString folder = m_temp.filePath(QStringLiteral("peak-%1").arg(++run));
        QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
        const qint64 peak = veldratest::peakAddedBy([&] {
            EXPECT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder));
            EXPECT_TRUE(finished.wait(WaitMs));
        });
        EXPECT_TRUE(!finished.isEmpty() && finished[0][0].toBool());
        EXPECT_EQ(fileNames(QDir(folder)).size(), count);
        return peak;
    };
    const qint64 few = peakOf(4);
    const qint64 many = peakOf(16);
    if (few < 0 || many < 0)
        GTEST_SKIP() << "this system does not let a process start a new peak of its memory";
    const qint64 picture = PictureSource::decodedBytes(size);
    std::cout << "Export of 4 and of 16 pictures of " << size.width() << " x " << size.height() << ": peak +"
              << few / 1048576.0 << " MiB and +" << many / 1048576.0 << " MiB (one picture: " << picture / 1048576.0
              << " MiB)" << std::endl;
    EXPECT_LT(many - few, 2 * picture);
}

// A point at the video's end (no frame there) and points added a moment
// before the export, whose pictures are still being read from the video:
// the export waits for those pictures (its task counts them), writes every
// picture there is, names the point without one and succeeds. The report
// waits the same way: the arrived pictures are in it, and its success names
// the point without one.
TEST_F(VeldraPoiExportTest, PicturesOnTheirWayAreWaitedForAndPointsWithoutOneAreNamed)
{
    m_veldra.setReportTemplateFile(QStringLiteral(FRAMEEXPORT_REPORT_TEMPLATE));
    // Progress of each task, in order: what the waiting showed.
    QList<QPair<quint64, quint64>> progress;
    QObject::connect(&m_scheduler, &TaskScheduler::aboutToAddTask, [&progress](const TaskPtr& task) {
        progress.clear();
        QObject::connect(task->info().data(), &TaskInfo::progressChanged,
                         [&progress](quint64 current, quint64 total) { progress.append({current, total}); });
    });
    const QDir folder(m_temp.filePath(QStringLiteral("arriving")));
    const QString report = m_temp.filePath(QStringLiteral("arriving.docx"));
    for (const bool exportPictures : {true, false}) {
        SCOPED_TRACE(exportPictures ? "points of interest" : "report");
        // The video: 4 s, starting 2 s into the flight.
        makeFlight({video("small.mp4")});
        addPoi("poi-a", "Crack", Qt::red);
        const auto add = [this](double at, const char* name) {
            IPointOfInterest* poi =
                m_pois->addFromTime(m_flight.get(), seconds(at), QString::fromUtf8(name), false, false, ColorMap::Grayscale);
            EXPECT_TRUE(poi->snapshots().value(0)->awaitsPicture()) << name;
        };
        add(5.0, "Moment before");
        add(6.5, "At the end");

        if (exportPictures) {
            QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
            ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder.path()));
            ASSERT_TRUE(finished.wait(WaitMs));
            EXPECT_TRUE(finished[0][0].toBool());
            EXPECT_EQ(lastTitle(), "POIs export finished");
            EXPECT_EQ(fileNames(folder), QStringList({"Crack_1.jpg", "Moment before_1.jpg"}));
            EXPECT_EQ(VideoFixture::identify(folder.filePath("Moment before_1.jpg")), "JPEG 320x240");
        } else {
            QSignalSpy finished(&m_veldra, &IVeldra::exportFinishedCalled);
            m_veldra.createDocxReport(m_flight.get(), report);
            ASSERT_TRUE(finished.wait(WaitMs));
            EXPECT_TRUE(finished[0][0].toBool());
            EXPECT_EQ(lastTitle(), "Report created");
            // The report's pictures, as Python's zipfile lists them.
            const QByteArray media = VideoFixture::run(
                QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile; print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() "
                                "if n.startswith('word/media/')))"),
                 report});
            EXPECT_EQ(media.trimmed(), "['word/media/poi1.jpg', 'word/media/poi2.jpg']");
        }
        // The report says where it went, too.
        EXPECT_EQ(m_center.history().last().message(),
                  exportPictures ? QStringLiteral("1 point has no picture: At the end")
                                 : QStringLiteral("1 point has no picture: At the end\nSaved to ") + report);
        // The task waited for the two pictures on their way.
        EXPECT_EQ(progress.value(0), qMakePair(quint64(0), quint64(2)));
    }
}

// An export aborted while it waits for a picture ends aborted and writes
// nothing.
TEST_F(VeldraPoiExportTest, AnExportAbortedWhileItWaitsWritesNothing)
{
    makeFlight({video("small.mp4")});
    addPoi("poi-a", "Crack", Qt::red);
    const IPointOfInterest* arriving = m_pois->addFromTime(m_flight.get(), seconds(5.0), QStringLiteral("Moment before"),
                                                           false, false, ColorMap::Grayscale);
    QObject::connect(&m_scheduler, &TaskScheduler::aboutToAddTask, [](const TaskPtr& task) {
        const QWeakPointer<TaskInfo> info = task->info();
        QObject::connect(task->info().data(), &TaskInfo::progressChanged, [info](quint64 current, quint64 total) {
            if (const TaskInfoPtr waiting = info.toStrongRef(); waiting && current == 0 && total == 1)
                waiting->abort();
        });
    });
    const QDir folder(m_temp.filePath(QStringLiteral("aborted")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
    ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder.path()));
    ASSERT_TRUE(finished.wait(WaitMs));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(lastTitle(), "POIs export aborted");
    EXPECT_EQ(fileNames(folder), QStringList());
    // The picture goes on arriving; the suite's video stays until it has.
    const ISnapshot* snapshot = arriving->snapshots().value(0);
    EXPECT_TRUE(QTest::qWaitFor([snapshot] { return !snapshot->awaitsPicture(); }, WaitMs));
}

// A picture's name that leads to a device (a link to a null device of the
// test's own, in the folder) is never written into: the export fails and
// says why, the device stays what it was, the other picture does not land.
TEST_F(VeldraPoiExportTest, APictureIsNeverWrittenIntoADevice)
{
    makeFlight({});
    addPoi("poi-a", "a", Qt::red);
    addPoi("poi-b", "b", Qt::green);
    const QDir folder(m_temp.filePath(QStringLiteral("device")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    if (!veldratest::makeHostile(folder.filePath("b_1.jpg"), veldratest::Hostile::DeviceLink))
        GTEST_SKIP() << "no device node can be made here";
    const QStringList before = fileNames(folder);
    const QString device = veldratest::describe(folder.filePath("b_1.jpg"));

    QSignalSpy finished(&m_veldra, &IVeldra::pointsOfInterestExportFinished);
    ASSERT_TRUE(m_veldra.exportPointsOfInterest(m_flight.get(), folder.path()));
    ASSERT_TRUE(finished.wait(WaitMs));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(lastTitle(), "POIs export failed");
    EXPECT_EQ(m_center.history().last().message(),
              "Could not save 1 of 2 pictures: " + folder.filePath("b_1.jpg")
                  + " is a character device, not a regular file");
    EXPECT_EQ(fileNames(folder), before);
    EXPECT_EQ(veldratest::describe(folder.filePath("b_1.jpg")), device);
}

} // namespace
