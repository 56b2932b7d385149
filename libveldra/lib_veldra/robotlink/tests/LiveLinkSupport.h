#pragma once

// A connected drone for the robot connection's tests: the fake drone on a
// real UDP socket, the creator with real SQLite logbook and crash-dump
// databases, a notification centre and a scheduler, and the drone's storage
// share in a temporary folder (its avionics storage holding crash dumps).

#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotCreator.h>
#include <robotlink/RobotManager.h>

#include <crashvault/CrashVaultDatabase.h>
#include <ingest/Tarvo3StoragesManager.h>
#include <logbook/FlightLogbookDatabase.h>
#include <notifications/NotificationCenter.h>
#include <scripteddrone/FakeDrone.h>
#include <tasks/TaskScheduler.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace robotlinktest {

// The manager's slots, reachable from the tests.
class TestManager : public korv::RobotManager
{
public:
    using korv::RobotManager::RobotManager;
    using korv::RobotManager::onRobotCreated;
    using korv::RobotManager::onRobotCreationFailed;
    using korv::RobotManager::onRobotDetected;
    using korv::RobotManager::onRobotUndetected;
};

// A UDP port of `address` free at the moment of the call.
inline quint16 freePort(const QHostAddress& address)
{
    QUdpSocket probe;
    probe.bind(address, 0);
    return probe.localPort();
}

// A scenario of a drone with a serial number and `flights` small flights.
inline dronetest::Scenario droneScenario(int flights)
{
    dronetest::Scenario scenario;
    kelnetqt::Vector<id::Device, 32> none;
    scenario.robot = id::Robot(id::RobotModel(),
                               id::DeviceInfo(id::Device(id::Component::Robot, 0), QString("Tarvo 3"), QString("1.0"),
                                              QString("T3-0042"), QString("C")),
                               none, QString("Tarvo-42"), 0x00AAFFu);
    for (int i = 0; i < flights; ++i)
        scenario.flights.append({QString("flight-%1").arg(i), quint16(1),
                                 QString(R"({"descriptor":{"flight_name":"F%1"},"alerts":[]})").arg(i)});
    return scenario;
}

// The services of a creator and the drone's share, kept apart from the
// settings of other tests by an organisation name of this process.
struct Services
{
    Services()
    {
        QCoreApplication::setOrganizationName(
            QString("veldra-robotlink-test-%1").arg(QCoreApplication::applicationPid()));
        QSettings().setValue(korv::Tarvo3StoragesManager::s_mountPointSettingsKey, folder.filePath("share-%1"));
        creator.setLogbookDatabase(&logbook);
        creator.setCrashDumpDatabase(&crashDumps);
        creator.setNotificationCenter(&center);
        creator.setScheduler(&scheduler);
        scheduler.start();
    }

    ~Services()
    {
        const QString file = QSettings().fileName();
        QSettings().clear();
        QFile::remove(file);
        QDir().rmdir(QFileInfo(file).absolutePath());
    }

    // The share of the drone at `host`, with its three storages and the
    // crash dumps named.
    void makeShare(const QString& host, const QStringList& dumps)
    {
        const QDir share(folder.filePath("share-" + host));
        for (const char* storage : {"camera", "avionics", "obc"})
            share.mkpath(storage);
        for (const QString& dump : dumps) {
            QFile file(share.filePath("avionics/" + dump));
            file.open(QIODevice::WriteOnly);
            file.write("crash dump " + dump.toUtf8());
        }
    }

    QTemporaryDir folder;
    korv::FlightLogbookDatabase logbook{folder.filePath("logbook.sqlite")};
    korv::CrashVaultDatabase crashDumps{folder.filePath("crashdump.sqlite")};
    korv::NotificationCenter center;
    korv::TaskScheduler scheduler{4};
    QNetworkAccessManager network;
    korv::RobotCreator creator{nullptr, &network};
};

} // namespace robotlinktest
