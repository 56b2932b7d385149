// The flight library over the real central object, flight manager, flight
// database (SQLite, read back with the sqlite3 program), scheduler and
// flight folders written by the mission fixtures, with the opened-flight
// list wired to the manager as the root model wires it. Every item and
// proxy model is watched by QAbstractItemModelTester.

#include <lumerismodel/FlightDescriptorListModel.h>
#include <lumerismodel/FlightDescriptorModel.h>
#include <lumerismodel/FlightListModel.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>
#include <lumerismodel/FlightOpenModel.h>

#include <core/CoreNotifier.h>
#include <core/CoreSettings.h>
#include <core/FlightManager.h>
#include <core/Veldra.h>
#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <missionfixtures/FlightGenerator.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <mission/FlightFile.h>
#include <mission/IPointOfInterest.h>
#include <notifications/Notification.h>
#include <notifications/NotificationCenter.h>
#include <tasks/TaskInfo.h>
#include <tasks/TaskScheduler.h>
#include <viewer/Viewer3dModel.h>

#include <fulldisk/FullDisk.h>
#include <veldratest/LogCapture.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

#include "FlightListFixture.h"
#include "OpenableFlights.h"
#include "TaskRecorder.h"

#include <memory>

using namespace korv;

namespace {

constexpr int Wait = 60000;
constexpr int FlightCount = 3;

/// The rows of `sql` as the sqlite3 program prints them.
QStringList sqlite(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), database, sql});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// The central object with its mapping requests recorded (the mapping
/// itself belongs to the mapping operations).
class RecordingVeldra : public Veldra
{
public:
    using Veldra::Veldra;

    bool mapFlightWhole(FlightDescriptor* descriptor) override
    {
        mapped << descriptor;
        return true;
    }

    QList<FlightDescriptor*> mapped;
};

/// Reaches the library's protected request slots, as its list's signals do.
class LibraryProbe : public FlightOpenModel
{
public:
    using FlightOpenModel::FlightOpenModel;
    using FlightOpenModel::onFlightToMap;
    using FlightOpenModel::onFlightToOpen;
    using FlightOpenModel::removeFlights;
};

class FlightOpenModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path());
        m_databasePath = m_root.filePath(QStringLiteral("db/flights.sqlite"));
        m_database = std::make_unique<FlightDatabase>(m_databasePath);
        korv::testing::writeOpenableFlights(m_root, FlightCount, m_database.get(), m_uuids);
        if (HasFatalFailure())
            return;
        m_manager = std::make_unique<FlightManager>(&m_toImport, &m_flights, m_database.get(), &m_scheduler,
                                                    &m_settings);
        m_manager->loadFlights();
        m_manager->waitForFlightsLoaded();
        ASSERT_EQ(m_flights.flights().size(), FlightCount);
        m_veldra = std::make_unique<RecordingVeldra>(m_manager.get(), &m_scheduler, &m_settings, &m_center,
                                                     &m_network);
        m_recorder = std::make_unique<korv::testing::TaskRecorder>(m_scheduler);
        // As the root model wires the opened-flight list.
        QObject::connect(m_manager.get(), &IFlightManager::flightOpened, &m_opened, &FlightListModel::addFlight);
        QObject::connect(m_manager.get(), &IFlightManager::flightClosed, &m_opened, &FlightListModel::removeFlight);
    }

    void TearDown() override
    {
        m_manager->closeAll();
        runTasks();
    }

    /// Starts the scheduler and waits until every task queued so far ended.
    void runTasks() { ASSERT_TRUE(m_recorder->runAll(Wait)); }

    /// The library's row model of the uuid, as QML reaches it.
    static FlightDescriptorModel* rowOf(const FlightDescriptorListModel& list, const QString& uuid)
    {
        const QAbstractItemModel* model = list.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            auto* flight = model->data(model->index(row, 0), Qt::UserRole + 1).value<FlightDescriptorModel*>();
            if (flight && flight->uuid() == uuid)
                return flight;
        }
        return nullptr;
    }

    /// The uuids of the rows of a model, column 3.
    static QStringList uuidsOf(const QAbstractItemModel& model)
    {
        QStringList uuids;
        for (int row = 0; row < model.rowCount(); ++row)
            uuids << model.data(model.index(row, 3)).toString();
        return uuids;
    }

    QStringList storedUuids() const
    {
        return sqlite(m_databasePath, QStringLiteral("SELECT uuid FROM flight ORDER BY uuid"));
    }

    QTemporaryDir m_dir;
    QDir m_root;
    QString m_databasePath;
    QStringList m_uuids;
    QNetworkAccessManager m_network;
    std::unique_ptr<FlightDatabase> m_database;
    CoreSettings m_settings{QStringLiteral("/imports")};
    FlightDescriptorList m_toImport;
    FlightDescriptorList m_flights;
    NotificationCenter m_center;
    TaskScheduler m_scheduler{8.0};
    std::unique_ptr<korv::testing::TaskRecorder> m_recorder;
    std::unique_ptr<FlightManager> m_manager;
    std::unique_ptr<RecordingVeldra> m_veldra;
    FlightListModel m_opened;
    QAbstractItemModelTester m_openedTester{m_opened.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester m_openedProxyTester{m_opened.proxy(),
                                                  QAbstractItemModelTester::FailureReportingMode::Fatal};
};

/// Testers on both models of a flight descriptor list model.
struct ListTesters
{
    explicit ListTesters(FlightDescriptorListModel* list)
        : model(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal),
          proxy(list->proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }
    QAbstractItemModelTester model;
    QAbstractItemModelTester proxy;
};

} // namespace

// The library lists every database flight, last opened first, flights
// without video included, and follows the database list as flights come,
// go and are filtered.
TEST_F(FlightOpenModelTest, LibraryFollowsTheDatabaseList)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->parent(), &library);
    EXPECT_EQ(library.property("flights").value<FlightDescriptorListModel*>(), list);
    ListTesters testers(list);
    EXPECT_EQ(list->ordering(), FlightDescriptorListModel::OrderLastOpenedDate);
    EXPECT_EQ(list->proxy()->rowCount(), FlightCount);

    FlightDescriptorData added = missionfixtures::generatedFlight(m_root, 7);
    added.setVideoFilesPaths({});
    auto* descriptor = new FlightDescriptor(added, &m_flights);
    ASSERT_TRUE(m_manager->addFlightDescriptor(descriptor));
    EXPECT_EQ(list->count(), FlightCount + 1);
    EXPECT_EQ(list->proxy()->rowCount(), FlightCount + 1) << "a flight without video is listed";

    // Generated flights alternate drone models: the filter hides the others.
    list->setRobotType(DroneSpecType::Tarvo2);
    const int tarvo2 = list->proxy()->rowCount();
    EXPECT_GT(tarvo2, 0);
    EXPECT_LT(tarvo2, FlightCount + 1);
    list->setRobotType(DroneSpecType::Unknown);
    EXPECT_EQ(list->proxy()->rowCount(), FlightCount + 1);

    ASSERT_TRUE(m_flights.remove(added.uuid()));
    EXPECT_EQ(list->count(), FlightCount);
}

// Opening a flight through its row opens it in the manager, moves it to the
// top of the library and adds one tab; opening it again adds nothing.
// `open()` of the list model itself does nothing.
TEST_F(FlightOpenModelTest, OpeningTwiceAddsOneRow)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QString uuid = m_uuids.at(1);
    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);
    QSignalSpy inserted(m_opened.model(), &QAbstractItemModel::rowsInserted);

    list->open();
    EXPECT_EQ(opened.count(), 0) << "the list model's own open does nothing";

    FlightDescriptorModel* row = rowOf(*list, uuid);
    ASSERT_TRUE(row);
    // The open runs once the event loop turns, as after a click.
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "open"));
    ASSERT_TRUE(opened.wait(Wait));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(m_manager->openedFlight(uuid));
    EXPECT_EQ(uuidsOf(*list->proxy()).value(0), uuid) << "last opened first";
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "open"));
    ASSERT_TRUE(already.wait(Wait));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(already.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(uuidsOf(*m_opened.model()), QStringList({uuid}));
    runTasks();

    m_manager->closeAll();
    EXPECT_EQ(m_opened.model()->rowCount(), 0);
}

// A row is opened by a click whose handler belongs to the row's delegate. The
// opened flight moves to the top of the library, a change the list views
// answer by dropping every delegate: that change comes once the row's open
// returned, never while it is on the stack (a delegate dropped inside its
// own click handler aborts the program).
TEST_F(FlightOpenModelTest, ARowsOpenChangesTheListOnlyOnceItReturned)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QString uuid = m_uuids.at(2);
    QPointer<FlightDescriptorModel> row = rowOf(*list, uuid);
    ASSERT_TRUE(row);
    QAbstractItemModel* proxy = list->proxy();
    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);

    const QStringList changed = korv::testing::rowChangesDuring(proxy, [&] { row->open(); });
    EXPECT_TRUE(changed.isEmpty()) << "while the row's open ran: " << changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(row);

    // The flight opens once the event loop turns, as after a user's click.
    ASSERT_TRUE(opened.count() == 1 || opened.wait(Wait));
    EXPECT_TRUE(m_manager->openedFlight(uuid));
    EXPECT_EQ(uuidsOf(*proxy).value(0), uuid) << "last opened first";
    runTasks();
}

// A remove with one open and one closed flight removes only the closed one,
// warning once: its files, its database row and its library row are gone;
// the open flight keeps all three.
TEST_F(FlightOpenModelTest, RemovingKeepsTheOpenFlight)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QString open = m_uuids.at(0);
    const QString closed = m_uuids.at(2);
    ASSERT_TRUE(m_manager->openFlight(m_flights.flight(open)));
    const FlightDescriptorData openData = m_flights.flight(open)->flight();
    const FlightDescriptorData closedData = m_flights.flight(closed)->flight();
    for (const QString& path : closedData.flightFiles())
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    rowOf(*list, open)->setSelected(true);
    rowOf(*list, closed)->setSelected(true);
    veldratest::LogCapture log;
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "remove"));
    EXPECT_EQ(log.find(QtWarningMsg, "Trying to remove an opened flight").size(), 1);

    EXPECT_FALSE(m_flights.contains(closed));
    EXPECT_FALSE(rowOf(*list, closed));
    EXPECT_EQ(list->count(), FlightCount - 1);
    for (const QString& path : closedData.flightFiles())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(closedData.ekvoFilePath()).absolutePath()));
    runTasks(); // the library forgets the flight off the GUI thread
    EXPECT_EQ(storedUuids(), QStringList({m_uuids.at(0), m_uuids.at(1)}));

    EXPECT_TRUE(m_flights.contains(open));
    for (const QString& path : openData.flightFiles())
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// A flight file in a folder of the user's own, opened by its path (as from
// the command line), saved and closed, then deleted from the library: the
// flight leaves the library and the database, and of its folder only what
// it names goes (its file, log, video and snapshot picture); the user's
// other files, pictures and flights there stay, and so does the folder.
TEST_F(FlightOpenModelTest, DeletingAFlightFromElsewhereRemovesOnlyWhatItNames)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QDir folder(m_root.filePath(QStringLiteral("my inspections")));
    FlightDescriptorData data = missionfixtures::generatedFlight(folder, 40);
    const QDir flightFolder = QFileInfo(data.ekvoFilePath()).absoluteDir();
    ASSERT_TRUE(flightFolder.mkpath(QStringLiteral("snapshots")));
    QString error;
    ASSERT_TRUE(korv::testing::FlightFixture::writePacketLog(data.flightLogFilePath(), 5, &error))
        << error.toStdString();
    const QStringList mine = {"notes.txt", "snapshots/holiday.png", "other flight.ekvo"};
    for (const QString& name : QStringList{QFileInfo(data.videoFilesPaths().first()).fileName()} + mine) {
        QFile file(flightFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(flightFolder.filePath(QStringLiteral("snapshots/snap-1.png"))));
    const QJsonObject flight{
        {"pois", QJsonArray{QJsonObject{
                     {"id", "poi-1"},
                     {"name", "Crack"},
                     {"snapshots", QJsonArray{QJsonObject{{"id", "snap-1"},
                                                          {"picture", QJsonObject{{"file", "snapshots/snap-1.png"}}}}}}}}}};
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data, FlightFileEnvelope::CurrentVersion, flight));

    ASSERT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
    runTasks();
    m_manager->closeAll();
    FlightDescriptorModel* row = rowOf(*list, data.uuid());
    ASSERT_TRUE(row);
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "remove"));
    runTasks(); // the library forgets the flight off the GUI thread

    EXPECT_FALSE(m_flights.contains(data.uuid()));
    EXPECT_FALSE(rowOf(*list, data.uuid()));
    EXPECT_EQ(storedUuids(), m_uuids);
    for (const QString& path : data.flightFiles())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(flightFolder.filePath(QStringLiteral("snapshots/snap-1.png"))));
    for (const QString& name : mine)
        EXPECT_TRUE(QFileInfo::exists(flightFolder.filePath(name))) << name.toStdString();
}

// A flight whose files cannot all be deleted (its log lies outside its
// folder) stays in the database and the list, keeps its flight file, and
// the user is told which files remain; an unknown uuid is skipped.
TEST_F(FlightOpenModelTest, FailedDeletionKeepsTheFlightAndSaysWhatRemains)
{
    CoreNotifier notifier(&m_center);
    m_veldra->setNotifier(&notifier);
    LibraryProbe library(m_veldra.get());
    const QString uuid = m_uuids.at(1);
    const QString outside = m_root.filePath(QStringLiteral("outside.kvn"));
    QFile log(outside);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    m_flights.flight(uuid)->editFlight().setFlightLogFilePath(outside);
    const FlightDescriptorData data = m_flights.flight(uuid)->flight();

    library.removeFlights({QStringLiteral("unknown"), uuid});
    EXPECT_TRUE(m_flights.contains(uuid));
    EXPECT_EQ(library.flights()->count(), FlightCount);
    EXPECT_EQ(storedUuids(), m_uuids);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(data.ekvoFilePath()));
    const QList<QSharedPointer<Notification>> posted = m_center.notifications();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.at(0)->data().title(), "Flight not deleted");
    EXPECT_EQ(posted.at(0)->data().level(), NotificationData::Error);
    const QString message = posted.at(0)->data().message();
    EXPECT_TRUE(message.startsWith(data.flightDisplay() + "\n")) << message.toStdString();
    EXPECT_TRUE(message.contains(outside)) << message.toStdString();
    EXPECT_TRUE(message.contains(data.ekvoFilePath())) << message.toStdString();
}

// A flight file that names its own folder (".") and a folder of the user's
// ("DCIM") among its debug files: removing the flight from the library
// deletes its own files and its row, and none of the user's files.
TEST_F(FlightOpenModelTest, RemovingAFlightThatNamesFoldersKeepsTheUsersFiles)
{
    CoreNotifier notifier(&m_center);
    m_veldra->setNotifier(&notifier);
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QString uuid = m_uuids.at(2);
    const FlightDescriptorData listed = m_flights.flight(uuid)->flight();
    const QDir folder = QFileInfo(listed.ekvoFilePath()).absoluteDir();
    const QStringList mine = {"DCIM/100MEDIA/IMG_0001.JPG", "notes.txt"};
    for (const QString& name : mine) {
        ASSERT_TRUE(folder.mkpath(QFileInfo(name).path()));
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    QFile flightFile(listed.ekvoFilePath());
    ASSERT_TRUE(flightFile.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(flightFile.readAll()).object();
    flightFile.close();
    QJsonObject descriptor = root.value("descriptor").toObject();
    descriptor.insert("debug", QJsonArray{".", "DCIM"});
    root.insert("descriptor", descriptor);
    ASSERT_TRUE(flightFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    flightFile.write(QJsonDocument(root).toJson());
    flightFile.close();
    // The library lists what the flight file says, as at the next start.
    FlightDescriptorData read;
    QString error;
    ASSERT_TRUE(FlightFile::loadFlightDescriptor(read, listed.ekvoFilePath(), &error)) << error.toStdString();
    ASSERT_EQ(read.debugFilesPaths(), QStringList({folder.absolutePath(), folder.filePath("DCIM")}));
    m_flights.flight(uuid)->editFlight() = read;

    FlightDescriptorModel* row = rowOf(*list, uuid);
    ASSERT_TRUE(row);
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "remove"));
    runTasks();

    EXPECT_FALSE(m_flights.contains(uuid));
    EXPECT_FALSE(rowOf(*list, uuid));
    EXPECT_EQ(storedUuids(), QStringList({m_uuids.at(0), m_uuids.at(1)}));
    for (const QString& path : listed.flightFiles())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& name : mine) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), "mine");
    }
    EXPECT_TRUE(m_center.notifications().isEmpty());
}

// A flight of the library whose folder holds another's names one of its
// pictures: removing the other keeps that picture, as it was, and the rest
// of the removed flight goes.
TEST_F(FlightOpenModelTest, RemovingAFlightKeepsWhatAnotherFlightOfTheLibraryNames)
{
    FlightOpenModel library(m_veldra.get());
    FlightDescriptorListModel* list = library.flights();
    ListTesters testers(list);
    const QString uuid = m_uuids.at(0);
    const FlightDescriptorData data = m_flights.flight(uuid)->flight();
    const QDir folder = QFileInfo(data.ekvoFilePath()).absoluteDir();
    ASSERT_TRUE(folder.mkpath(QStringLiteral("snapshots")));
    const QString shared = folder.filePath(QStringLiteral("snapshots/shared.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(shared));
    QFile sharedFile(shared);
    ASSERT_TRUE(sharedFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = sharedFile.readAll();
    sharedFile.close();
    const auto naming = [](const QString& file) {
        const QJsonObject snapshot{{"id", "snap-1"}, {"picture", QJsonObject{{"file", file}}}};
        return QJsonObject{{"pois", QJsonArray{QJsonObject{{"id", "poi-1"}, {"snapshots", QJsonArray{snapshot}}}}}};
    };
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data, FlightFileEnvelope::CurrentVersion,
                                                 naming("snapshots/shared.png")));
    FlightDescriptorData above(QStringLiteral("flight-above"));
    above.setEkvoFilePath(m_root.filePath(QStringLiteral("above.ekvo")));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(above.ekvoFilePath(), above, FlightFileEnvelope::CurrentVersion,
                                                 naming(m_root.relativeFilePath(shared))));
    auto* listed = new FlightDescriptor(above, &m_flights);
    listed->setImportState(FlightDescriptor::Imported);
    ASSERT_TRUE(m_flights.add({listed}));

    FlightDescriptorModel* row = rowOf(*list, uuid);
    ASSERT_TRUE(row);
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "remove"));
    runTasks();

    EXPECT_FALSE(m_flights.contains(uuid));
    for (const QString& path : data.flightFiles())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    ASSERT_TRUE(sharedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(sharedFile.readAll(), bytes);
    EXPECT_TRUE(m_center.notifications().isEmpty());
}

// Map and click requests of a row reach the central object and the
// library's own signal; unknown uuids reach the manager and the central
// object as null descriptors, which they skip.
TEST_F(FlightOpenModelTest, MapAndClickRequests)
{
    LibraryProbe library(m_veldra.get());
    FlightDescriptorModel* row = rowOf(*library.flights(), m_uuids.at(2));
    ASSERT_TRUE(row);
    QSignalSpy clicked(&library, &FlightOpenModel::flightClicked);
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "map"));
    ASSERT_TRUE(QMetaObject::invokeMethod(row, "clicked"));
    EXPECT_EQ(m_veldra->mapped, QList<FlightDescriptor*>({m_flights.flight(m_uuids.at(2))}));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<FlightDescriptorModel*>(), row);

    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    library.onFlightToMap(QStringLiteral("unknown"));
    library.onFlightToOpen(QStringLiteral("unknown"));
    EXPECT_EQ(m_veldra->mapped.size(), 2);
    EXPECT_EQ(m_veldra->mapped.last(), nullptr);
    EXPECT_EQ(opened.count(), 0);
}

// Without a central object the library has no list and ignores requests.
TEST_F(FlightOpenModelTest, WithoutCentralObjectEverythingIsInert)
{
    LibraryProbe library(nullptr);
    EXPECT_EQ(library.flights(), nullptr);
    EXPECT_FALSE(library.property("flights").value<FlightDescriptorListModel*>());
    QSignalSpy opened(m_manager.get(), &IFlightManager::flightOpened);
    library.onFlightToOpen(m_uuids.at(0));
    library.onFlightToMap(m_uuids.at(0));
    library.removeFlights(m_uuids);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(m_veldra->mapped.isEmpty());
    EXPECT_EQ(m_flights.flights().size(), FlightCount);
    EXPECT_EQ(storedUuids(), m_uuids);
}

// Two flight views of one flight get two independent flight models; closing
// through either closes the flight, and both then hold nothing of it.
TEST_F(FlightOpenModelTest, FlightModelsOfOneFlightAreIndependent)
{
    FlightModelFactory* factory = FlightModelFactory::get();
    EXPECT_EQ(FlightModelFactory::get(), factory);
    factory->setVeldra(m_veldra.get());
    const QString uuid = m_uuids.at(0);
    for (int closing = 0; closing < 2; ++closing) {
        SCOPED_TRACE(closing);
        ASSERT_TRUE(m_manager->openFlight(m_flights.flight(uuid)));
        runTasks();
        QObject firstView;
        QObject secondView;
        FlightModel* models[] = {factory->create(uuid, &firstView), factory->create(uuid, &secondView)};
        ASSERT_NE(models[0], nullptr);
        ASSERT_NE(models[1], nullptr);
        EXPECT_EQ(models[0]->parent(), &firstView);
        EXPECT_EQ(models[0]->flight(), m_manager->openedFlight(uuid));
        EXPECT_EQ(models[1]->flight(), models[0]->flight());
        EXPECT_NE(models[0]->viewer3d(), models[1]->viewer3d());
        models[0]->viewer3d()->setCutoffTimeMinSec(5.0);
        EXPECT_EQ(models[1]->viewer3d()->cutoffTimeMinSec(), 0.0);

        QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);
        models[closing]->close();
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(m_manager->openedFlight(uuid), nullptr);
        EXPECT_EQ(models[0]->flight(), nullptr);
        EXPECT_EQ(models[1]->flight(), nullptr);
        EXPECT_TRUE(models[0]->dir().isEmpty());
    }
}

// A tab closed while its flight, which the user changed, cannot be saved
// (its file may not grow past a few bytes, which fails the write as a full
// disk does) stays, with its flight and its file as they were, and the user
// is told why; "Close without saving" of that notification then closes the
// tab. (A flight the user did not change closes unsaved.)
TEST_F(FlightOpenModelTest, ATabWhoseFlightCannotBeSavedStaysUntilClosedWithoutSaving)
{
    CoreNotifier notifier(&m_center);
    m_manager->setNotifier(&notifier);
    FlightModelFactory::get()->setVeldra(m_veldra.get());
    const QString uuid = m_uuids.at(0);
    ASSERT_TRUE(m_manager->openFlight(m_flights.flight(uuid)));
    runTasks();
    QObject view;
    FlightModel* model = FlightModelFactory::get()->create(uuid, &view);
    ASSERT_NE(model, nullptr);
    const QString path = m_flights.flight(uuid)->flight().ekvoFilePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    model->flight()->pois()->addPoi(new PointOfInterest(QStringLiteral("added-poi")));
    QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);

    {
        korv::testing::FileSizeLimit full(16);
        ASSERT_TRUE(full.isActive());
        model->close();
    }
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(uuidsOf(*m_opened.model()), QStringList({uuid}));
    EXPECT_EQ(model->flight(), m_manager->openedFlight(uuid));
    ASSERT_EQ(m_center.notifications().size(), 1);
    const QSharedPointer<Notification> shown = m_center.notifications().first();
    EXPECT_EQ(shown->data().title(), "Flight not saved");
    EXPECT_TRUE(shown->data().message().contains(qt_error_string(EFBIG))) << shown->data().message().toStdString();
    ASSERT_EQ(shown->actions().size(), 1);
    EXPECT_EQ(shown->actions().first()->title(), "Close without saving");

    emit shown->actions().first()->triggered();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_opened.model()->rowCount(), 0);
    EXPECT_EQ(model->flight(), nullptr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// No model without an open flight, a uuid or the central object; the
// instance is made again once deleted.
TEST_F(FlightOpenModelTest, NoFlightModelWithoutAnOpenFlight)
{
    FlightModelFactory* factory = FlightModelFactory::get();
    factory->setVeldra(m_veldra.get());
    veldratest::LogCapture log;
    EXPECT_EQ(factory->create(m_uuids.at(1)), nullptr);
    EXPECT_EQ(factory->create(QString()), nullptr);
    ASSERT_TRUE(m_manager->openFlight(m_flights.flight(m_uuids.at(1))));
    factory->setVeldra(nullptr);
    EXPECT_EQ(factory->create(m_uuids.at(1)), nullptr);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Not able to create a flight model !!!")).size(), 3);

    delete factory;
    EXPECT_EQ(FlightModelFactory::get()->create(m_uuids.at(1)), nullptr);
    FlightModelFactory::get()->setVeldra(m_veldra.get());
    std::unique_ptr<FlightModel> model(FlightModelFactory::get()->create(m_uuids.at(1)));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), nullptr);
    delete FlightModelFactory::get();
}
