// The drone list, the connected-robot model and the firmware update models:
// rows following the robot list, the models made per drone, progress and
// verdicts of the update model, and the factory's stand-alone updater, whose
// upload goes to the drone's firmware service fake on loopback.

#include <lumerismodel/ConnectedRobotModel.h>
#include <lumerismodel/FirmwareUpdaterModel.h>
#include <lumerismodel/FirmwareUpdaterModelFactory.h>
#include <lumerismodel/RobotListModel.h>

#include <firmwareservice/FirmwareServiceFixture.h>
#include <firmwareupdater/FirmwareUpdater.h>
#include <lumerisfakes/TestFirmwareUpdater.h>
#include <robot/Robot.h>
#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotList.h>
#include <updaterfakes/FakeUpdateManager.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// A connected drone with its robot and, when given, an updater; the list
// owns what it holds.
ConnectedRobot* connectedDrone(int id, const QString& serial, IFirmwareUpdater* updater = nullptr)
{
    auto* robot = new Robot;
    robot->editIdentification()->editRobot()->setSerialNumber(serial);
    robot->editIdentification()->editRobot()->setFirmwareVersion(QStringLiteral("2023.9"));
    auto* connected = new ConnectedRobot(id, robot, nullptr, nullptr, nullptr, updater, nullptr, nullptr);
    // Robot and updater become children of the connected drone, so deleting the drone deletes them
    // too. The drone itself is returned without a parent: the caller has to give it an owner.
    robot->setParent(connected);
    if (updater)
        updater->setParent(connected);
    return connected;
}

class RobotListModelTest : public ::testing::Test
{
protected:
    RobotListModelTest()
    {
        // The higher id goes in first, so a model that lists id 2 in row 0 has sorted by id and
        // not followed the order of adding.
        robots.addRobot(connectedDrone(5, QStringLiteral("T3-5")));
        robots.addRobot(connectedDrone(2, QStringLiteral("T3-2")));
        // Makes the drones children of the list, which then deletes them when the fixture goes.
        for (ConnectedRobot* robot : robots.robots())
            robot->setParent(&robots);
    }

    ConnectedRobot* drone(int id) const { return robots.robots().value(id); }

    RobotList robots;
};

} // namespace

// Drones already in the list when the model is made come in id order, later ones are appended. The
// ids therefore run 2, 5, then 2, 5, 9, and after the removal of 5 they are 2, 9.
TEST_F(RobotListModelTest, RowsFollowTheList)
{
    RobotListModel model(&robots);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0), RobotListModel::UidRole), 2) << "the listed drones in id order";
    EXPECT_EQ(model.data(model.index(1, 0), RobotListModel::SerialRole), "T3-5");

    ConnectedRobot* nine = connectedDrone(9, QStringLiteral("T3-9"));
    nine->setParent(&robots);
    robots.addRobot(nine);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.get(2).value("uid"), 9) << "appended in the order added";
    EXPECT_EQ(model.get(2).value("serial"), "T3-9");

    // The model has already taken this drone over from the list, so adding it directly must not
    // make a second row for it.
    model.add(nine);
    model.add(nullptr);
    EXPECT_EQ(model.rowCount(), 3) << "a listed or null robot is not added again";

    // A drone that was never in the model: removing it must leave the three rows alone.
    ConnectedRobot stranger(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    model.remove(&stranger);
    EXPECT_EQ(model.rowCount(), 3);

    // Removed from the list by id, not through the model; the row has to go by itself, and drone 9
    // moves up from row 2 to row 1.
    robots.removeRobot(5);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0), RobotListModel::UidRole), 9);
}

TEST_F(RobotListModelTest, Columns)
{
    RobotListModel model(&robots);
    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(roles.value(257), "uid");
    EXPECT_EQ(roles.value(258), "serial");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole), 2) << "column 1 is the id for any role";
    EXPECT_EQ(model.data(model.index(0, 1), RobotListModel::SerialRole), 2);
    // Column 0 answers only to its own roles, unlike column 1.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    // With two rows and two columns, index 2 is the first one out of range in either direction.
    EXPECT_FALSE(model.index(2, 0).isValid());
    EXPECT_FALSE(model.index(0, 2).isValid());
    EXPECT_FALSE(model.parent(model.index(0, 0)).isValid());
    EXPECT_TRUE(model.get(2).isEmpty());

    // A connected drone without robot has no serial.
    ConnectedRobot bare(11, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // This drone is added to the model alone, not to the list. It is declared after the model and
    // so destroyed before it, which is why it is removed again below: the model would otherwise be
    // left with a pointer to a dead object.
    model.add(&bare);
    EXPECT_EQ(model.get(2).value("uid"), 11);
    EXPECT_FALSE(model.get(2).value("serial").isValid());
    model.remove(&bare);
}

TEST_F(RobotListModelTest, ModelsOfAConnectedDrone)
{
    RobotListModel model(&robots);
    QObject owner;
    // The models made here become children of the object passed in, which deletes them. It is
    // declared after the list model, so they are gone before the list model and the drones are.
    RobotModel* robot = model.createRobot(5, &owner);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->parent(), &owner);
    EXPECT_EQ(robot->robot(), drone(5)->editRobot());
    EXPECT_EQ(robot->robotId(), "T3-5");

    ConnectedRobotModel* connected = model.createConnectedRobot(2, &owner);
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->parent(), &owner);
    EXPECT_EQ(connected->connectedRobot(), drone(2));
    EXPECT_EQ(connected->robotId(), "T3-2");

    EXPECT_EQ(model.createRobot(3, &owner), nullptr) << "not connected";
    EXPECT_EQ(model.createConnectedRobot(3, &owner), nullptr);

    // Without a list the model is empty, and asking it for a drone gives null rather than a crash.
    RobotListModel withoutList(nullptr);
    QAbstractItemModelTester tester(&withoutList, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(withoutList.rowCount(), 0);
    EXPECT_EQ(withoutList.createRobot(5, &owner), nullptr);
    EXPECT_EQ(withoutList.createConnectedRobot(5, &owner), nullptr);
}

TEST(ConnectedRobotModelTest, CreatesTheUpdaterModelOfItsDrone)
{
    auto* updater = new TestFirmwareUpdater;
    // No list holds this drone, so the test owns it, and with it the updater, which is its child.
    std::unique_ptr<ConnectedRobot> drone(connectedDrone(4, QStringLiteral("T3-4"), updater));
    ConnectedRobotModel model(drone.get());
    EXPECT_EQ(model.robot(), drone->editRobot());
    // Declared last and so destroyed first: the firmware model it owns goes before the drone and
    // the updater that model points to.
    QObject item;
    FirmwareUpdaterModel* firmware = model.createUpdater(&item);
    ASSERT_NE(firmware, nullptr);
    EXPECT_EQ(firmware->parent(), &item);
    EXPECT_EQ(firmware->updater(), updater);

    ConnectedRobotModel detached(nullptr);
    EXPECT_EQ(detached.robot(), nullptr);
    EXPECT_EQ(detached.createUpdater(&item), nullptr);
}

namespace {

// Drone and update manager start at the same version, 2023.10, so a model made from them begins up
// to date. The updater is declared after the manager and the network it is given pointers to, and
// is therefore destroyed before them.
class FirmwareUpdaterModelTest : public ::testing::Test
{
protected:
    FirmwareUpdaterModelTest()
    {
        robot.editIdentification()->editRobot()->setFirmwareVersion(QStringLiteral("2023.10"));
        manager.setLatestVersion(QStringLiteral("2023.10"));
    }

    Robot robot;
    QNetworkAccessManager network;
    FakeUpdateManager manager{QStringLiteral("brenna"), QVersionNumber(), nullptr};
    FirmwareUpdater updater{&manager, &network};
};

} // namespace

TEST_F(FirmwareUpdaterModelTest, ProgressReport)
{
    FirmwareUpdaterModel model(&robot, &updater);
    EXPECT_EQ(model.updateStep(), "0/0");
    EXPECT_EQ(model.updateProgress(), 0.0);
    QSignalSpy topic(&model, &FirmwareUpdaterModel::updateTopicChanged);
    QSignalSpy step(&model, &FirmwareUpdaterModel::updateStepChanged);
    QSignalSpy progress(&model, &FirmwareUpdaterModel::updateProgressChanged);
    // The report carries the step, the number of steps, the topic, the amount done and the total:
    // 3 and 7 become "3/7", and 50 of 200 becomes 0.25.
    for (int i = 0; i < 2; ++i)
        emit updater.progress(3, 7, QStringLiteral("Flashing: kernel"), 50, 200);
    EXPECT_EQ(model.updateStep(), "3/7");
    EXPECT_EQ(model.updateTopic(), "Flashing: kernel");
    EXPECT_EQ(model.updateProgress(), 0.25);
    EXPECT_EQ(topic.size(), 1) << "the same report again emits nothing";
    EXPECT_EQ(step.size(), 1);
    EXPECT_EQ(progress.size(), 1);

    // A NaN always counts as a change; so does a total of 0.
    model.setUpdateProgress(qQNaN());
    model.setUpdateProgress(qQNaN());
    EXPECT_EQ(progress.size(), 3);
    emit updater.progress(3, 7, QStringLiteral("Flashing: kernel"), 5, 0);
    EXPECT_EQ(progress.size(), 4);
    EXPECT_EQ(topic.size(), 1);
    EXPECT_EQ(step.size(), 1);
}

TEST_F(FirmwareUpdaterModelTest, UpToDate)
{
    FirmwareUpdaterModel model(&robot, &updater);
    EXPECT_TRUE(model.upToDate());
    // The versions have to be compared number by number. As plain text "2023.9" would sort after
    // "2023.10" and the drone would wrongly count as newer.
    robot.editIdentification()->editRobot()->setFirmwareVersion(QStringLiteral("2023.9"));
    EXPECT_FALSE(model.upToDate()) << "2023.9 is older than the latest 2023.10";

    QSignalSpy upToDate(&model, &FirmwareUpdaterModel::upToDateChanged);
    manager.setLatestVersion(QStringLiteral("2023.9"));
    EXPECT_EQ(upToDate.size(), 1) << "relayed from the manager's latestVersionChanged";
    EXPECT_EQ(model.newVersion(), "2023.9");

    // No drone, no updater, or an updater without update manager: up to date.
    FirmwareUpdaterModel withoutRobot(nullptr, &updater);
    EXPECT_TRUE(withoutRobot.upToDate());
    // Newer than the drone's version, so the models that still report up to date below do so
    // because a part is missing and not because the versions match. The complete model, checked
    // further down, does see the update.
    manager.setLatestVersion(QStringLiteral("2099.1"));
    EXPECT_TRUE(withoutRobot.upToDate());
    FirmwareUpdaterModel withoutUpdater(&robot, nullptr);
    EXPECT_TRUE(withoutUpdater.upToDate());
    FirmwareUpdater bare(nullptr, &network);
    FirmwareUpdaterModel withoutManager(&robot, &bare);
    EXPECT_TRUE(withoutManager.upToDate());
    EXPECT_FALSE(model.upToDate());
    withoutRobot.setRobot(&robot);
    EXPECT_FALSE(withoutRobot.upToDate()) << "setRobot stores the drone";
}

TEST_F(FirmwareUpdaterModelTest, DownloadStateOfTheUpdateManager)
{
    FirmwareUpdaterModel model(&robot, &updater);
    QSignalSpy downloading(&model, &FirmwareUpdaterModel::downloadingChanged);
    QSignalSpy ready(&model, &FirmwareUpdaterModel::readyToUpdateChanged);
    QSignalSpy fileName(&model, &FirmwareUpdaterModel::fileNameChanged);
    EXPECT_FALSE(model.downloading());
    // Follows one download through the manager: starting and finishing it are the two changes of
    // downloading, and readiness comes only with the finished flag set at the end.
    manager.download();
    EXPECT_TRUE(model.downloading());
    EXPECT_FALSE(model.readyToUpdate());
    manager.setFilePathLocal(QStringLiteral("/tmp/brenna_2023.10.swu"));
    manager.finishDownload();
    // The path change is announced by hand, and the model is expected to pass on exactly this one
    // signal as fileNameChanged.
    emit manager.filePathLocalChanged();
    manager.setFinished(true);
    EXPECT_FALSE(model.downloading());
    EXPECT_TRUE(model.readyToUpdate());
    EXPECT_EQ(downloading.size(), 2);
    EXPECT_EQ(ready.size(), 1) << "relayed from the manager's finished";
    EXPECT_EQ(fileName.size(), 1);
    EXPECT_EQ(model.fileName(), "/tmp/brenna_2023.10.swu");
    EXPECT_EQ(model.newVersion(), "2023.10");

    FirmwareUpdater bare(nullptr, &network);
    FirmwareUpdaterModel withoutManager(&robot, &bare);
    EXPECT_FALSE(withoutManager.downloading());
    EXPECT_FALSE(withoutManager.readyToUpdate());
    EXPECT_EQ(withoutManager.fileName(), QString());
    EXPECT_EQ(withoutManager.newVersion(), QString());
}

TEST_F(FirmwareUpdaterModelTest, RobotIp)
{
    FirmwareUpdaterModel model(&robot, &updater);
    EXPECT_EQ(model.robotIp(), QString());
    QSignalSpy ip(&model, &FirmwareUpdaterModel::robotIpChanged);
    model.setRobotIp(QStringLiteral("192.168.41.7"));
    model.setRobotIp(QStringLiteral("192.168.41.7"));
    EXPECT_EQ(ip.size(), 2) << "emitted on every write";
    EXPECT_EQ(model.robotIp(), "192.168.41.7");
    // The model writes the address through to the updater's target, together with port 8080.
    // Without an updater there is nowhere to put it, so the write further down is dropped without
    // a signal.
    EXPECT_EQ(updater.targetAddress(), QHostAddress(QStringLiteral("192.168.41.7")));
    EXPECT_EQ(updater.targetPort(), 8080);

    FirmwareUpdaterModel withoutUpdater(&robot, nullptr);
    QSignalSpy none(&withoutUpdater, &FirmwareUpdaterModel::robotIpChanged);
    withoutUpdater.setRobotIp(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(withoutUpdater.robotIp(), QString());
}

// The model has no drone here, so flashing depends on the updater and the file name alone. An
// empty name must stop in the model, before the updater is started.
TEST(FirmwareFlashTest, FlashNeedsAFileName)
{
    TestFirmwareUpdater updater;
    FirmwareUpdaterModel model(nullptr, &updater);
    QSignalSpy started(&updater, &IFirmwareUpdater::started);
    QSignalSpy flashing(&model, &FirmwareUpdaterModel::flashingChanged);
    model.flash(QString());
    EXPECT_EQ(started.size(), 0);
    EXPECT_FALSE(model.flashing());
    model.flashDefault();
    EXPECT_EQ(started.size(), 0) << "no update manager: no default file";
    // No such file is created in this test: the model checks only that there is a name, not that
    // the file exists.
    model.flash(QStringLiteral("brenna.swu"));
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(model.flashing());
    EXPECT_EQ(flashing.size(), 1) << "relayed from the updater's started";
}

TEST(FirmwareFlashTest, AGoneUpdaterLeavesAModelWithoutUpdater)
{
    auto* updater = new TestFirmwareUpdater;
    // The target is set before the model exists, so the address the model reports must come from
    // the updater itself.
    updater->setTarget(QHostAddress::LocalHost, 8080);
    Robot robot;
    FirmwareUpdaterModel model(&robot, updater);
    EXPECT_EQ(model.robotIp(), "127.0.0.1");
    // The updater is destroyed while the model still refers to it. The model has to notice and
    // then behave like one made without an updater; the three calls at the end need only do
    // nothing.
    delete updater;
    EXPECT_EQ(model.updater(), nullptr);
    EXPECT_FALSE(model.flashing());
    EXPECT_EQ(model.robotIp(), QString());
    EXPECT_TRUE(model.upToDate());
    model.flash(QStringLiteral("brenna.swu"));
    model.flashDefault();
    model.setRobotIp(QStringLiteral("10.0.0.2"));
}

namespace {

// The service opens the updater's WebSocket only once the upload has
// arrived, the order a slow WebSocket gives (the updater opens both at once).
class FirmwareFactoryTest : public test::FirmwareServiceFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the tests take the port from its service. A
        // failed assertion in SetUp keeps the test body from running.
        FirmwareServiceFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        factory.setNetworkAccessManager(&network);
        // Despite the setter's name this is the update manager, which the factory hands to the
        // stand-alone updaters it makes.
        factory.setFirmwareUpdater(&manager);
    }

    QStringList serviceArguments() const override { return {QStringLiteral("--websocket-after-upload")}; }

    QString package(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The content does not matter, but the size does: an upload test compares it with what the
        // service received. The file is closed, and so fully written, when the function returns.
        file.write(QByteArray(4096, 'f'));
        return path;
    }

    // The update ends once the drone reports its status on the WebSocket.
    void finishFlashing()
    {
        // The order matters: the service opens the WebSocket only after the upload, so a status
        // sent earlier would find no connection. A failed assertion here leaves only this helper,
        // and the calling test goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!events(QStringLiteral("upload")).isEmpty(), 10000);
        ASSERT_TRUE(webSocketOpened());
        EXPECT_EQ(control(QStringLiteral("/control/send"), R"({"type": "status", "status": "SUCCESS"})"),
                  QByteArray("1"));
    }

    QTemporaryDir folder;
    QNetworkAccessManager network;
    FakeUpdateManager manager{QStringLiteral("brenna"), QVersionNumber(), nullptr};
    // Declared last and so destroyed first, before the network and the manager it was given.
    FirmwareUpdaterModelFactory factory;
};

} // namespace

TEST(FirmwareFactorySingletonTest, OneInstanceRemadeAfterDeletion)
{
    FirmwareUpdaterModelFactory* first = FirmwareUpdaterModelFactory::get();
    EXPECT_EQ(FirmwareUpdaterModelFactory::get(), first);
    EXPECT_EQ(FirmwareUpdaterModelFactory::provider(nullptr, nullptr), first);
    EXPECT_EQ(first->parent(), nullptr);
    // The factory has no parent, so it can be deleted directly. The next get() has to make a new
    // instance and not return the deleted one; the addresses are not compared, since the new
    // object may land at the old address.
    delete first;
    FirmwareUpdaterModelFactory* second = FirmwareUpdaterModelFactory::get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->create(1), nullptr) << "a new instance has no network access manager";
    delete second;
}

TEST_F(FirmwareFactoryTest, ListedDroneUsesItsOwnUpdater)
{
    auto* own = new TestFirmwareUpdater;
    RobotList robots;
    // The drone owns the updater and the list owns the drone. The factory must find the drone by
    // its id and use this updater instead of making one.
    ConnectedRobot* drone = connectedDrone(3, QStringLiteral("T3-3"), own);
    drone->setParent(&robots);
    robots.addRobot(drone);
    factory.setRobotList(&robots);
    QObject owner;
    FirmwareUpdaterModel* model = factory.create(3, &owner);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), &owner);
    EXPECT_EQ(model->updater(), own);

    FirmwareUpdaterModelFactory unconfigured;
    EXPECT_EQ(unconfigured.create(3, &owner), nullptr) << "no network access manager";
}

TEST_F(FirmwareFactoryTest, StandAloneUpdaterDeletedWithItsIdleModel)
{
    // The factory has no robot list in this test, so id 77 belongs to no known drone and a
    // stand-alone updater is made.
    auto model = std::unique_ptr<FirmwareUpdaterModel>(factory.create(77));
    ASSERT_NE(model, nullptr);
    QPointer<IFirmwareUpdater> updater = model->updater();
    ASSERT_FALSE(updater.isNull());
    // Without a parent the updater does not die with the model as a child would; its end has to be
    // arranged separately, which the next two tests rely on.
    EXPECT_EQ(updater->parent(), nullptr);
    EXPECT_EQ(updater->updateManager(), &manager);
    EXPECT_TRUE(model->upToDate()) << "no drone";
    EXPECT_EQ(model->robotIp(), QString());
    model.reset();
    // Waits with the event loop running, so that a deletion that was only scheduled can take
    // place.
    QTRY_VERIFY(updater.isNull());
}

TEST_F(FirmwareFactoryTest, StandAloneModelDestroyedDuringAnUploadKeepsItsUpdaterUntilTheEnd)
{
    auto model = std::unique_ptr<FirmwareUpdaterModel>(factory.create(77));
    ASSERT_NE(model, nullptr);
    QPointer<IFirmwareUpdater> updater = model->updater();
    // Points the updater at the service fake's own port on loopback, set directly because
    // setRobotIp would choose 8080.
    updater->setTarget(QHostAddress::LocalHost, m_service->port());
    QSignalSpy finished(updater.data(), &IFirmwareUpdater::finished);
    model->flash(package(QStringLiteral("brenna_2024.1.swu")));
    // Must hold before the model is destroyed: an idle updater would be deleted with its model, as
    // in the test above.
    ASSERT_TRUE(updater->isRunning());

    model.reset();
    // Carries out deletions that are already scheduled. Without this, an updater wrongly marked
    // for deletion would still exist at the next check and the test would pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(updater.isNull()) << "the running upload keeps its updater";

    finishFlashing();
    QTRY_VERIFY_WITH_TIMEOUT(updater.isNull(), 10000);
    // The spy keeps its records after the updater is gone. The signal's first argument tells
    // whether the update succeeded.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(events(QStringLiteral("upload")).size(), 1);
    EXPECT_EQ(events(QStringLiteral("upload")).first().value("parts").toArray().first().toObject().value("size"),
              4096);
}

TEST_F(FirmwareFactoryTest, StandAloneUpdaterDeletesItselfAfterItsUpload)
{
    QObject owner;
    // Here the model outlives the upload, so it sees the updater finish and then disappear.
    FirmwareUpdaterModel* model = factory.create(77, &owner);
    ASSERT_NE(model, nullptr);
    QPointer<IFirmwareUpdater> updater = model->updater();
    updater->setTarget(QHostAddress::LocalHost, m_service->port());
    // flashDefault takes the file from the update manager's local path; the file name in the
    // recorded upload confirms that at the end.
    manager.setFilePathLocal(package(QStringLiteral("brenna_2024.2.swu")));
    QSignalSpy flashing(model, &FirmwareUpdaterModel::flashingChanged);
    model->flashDefault();
    EXPECT_TRUE(model->flashing());
    finishFlashing();
    QTRY_VERIFY_WITH_TIMEOUT(updater.isNull(), 10000);
    EXPECT_EQ(flashing.size(), 2) << "started and finished";
    EXPECT_FALSE(model->flashing());
    // The target was loopback during the upload, so the empty address shows that the model no
    // longer reads from the deleted updater.
    EXPECT_EQ(model->robotIp(), QString()) << "the model is left without updater";
    EXPECT_EQ(events(QStringLiteral("upload")).first().value("parts").toArray().first().toObject().value("filename"),
              "brenna_2024.2.swu");
}
