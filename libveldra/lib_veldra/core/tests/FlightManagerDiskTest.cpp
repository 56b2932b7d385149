// The flight manager where the disk says no: open flights saved on a small
// disk that is full, an open flight's file reached again through a bind
// mount, and found flights deleted from a drive that turned read-only or
// holds a file that cannot go. Each test has a small file system of its own,
// in a mount namespace of the test program's own.

#include "support/CoreServices.h"
#include "support/FlightFiles.h"
#include "support/TestFiles.h"

#include <cloudaccount/Credentials.h>
#include <cloudaccount/LocalLoginClient.h>
#include <core/FlightManager.h>
#include <core/UserManager.h>
#include <core/Veldra.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingestfixtures/IngestFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPointOfInterest.h>
#include <notifications/Notification.h>
#include <notifications/NotificationData.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::BindMount;
using korv::testing::FullDisk;
using korv::testing::IngestFixture;

namespace {

using coretest::readFile;
using coretest::writeFlight;

class FlightManagerDisk : public korv::testing::FullDiskTest, protected coretest::CoreServices
{
protected:
    void SetUp() override
    {
        FullDiskTest::SetUp();
        if (IsSkipped())
            return;
        setUpServices();
    }

    /// Opens a flight written on the small disk and edits it (a new point
    /// of interest): its file then lacks the edit until it is saved.
    Flight* openEdited(const QString& uuid)
    {
        const FlightDescriptorData data = writeFlight(QDir(disk().path()), uuid);
        EXPECT_TRUE(m_manager->openFlightByFile(data.ekvoFilePath()));
        runTasks();
        Flight* flight = m_manager->openedFlight(uuid);
        if (flight)
            flight->pois()->addPoi(new PointOfInterest(QStringLiteral("poi-1")));
        return flight;
    }

    /// The points of interest the flight file holds.
    static qsizetype poisInFile(const QString& path)
    {
        FlightFileEnvelope::Contents contents;
        return FlightFileEnvelope::read(path, contents) ? contents.flight.value("pois").toArray().size() : -1;
    }

    /// The live notification with this title, or null.
    QSharedPointer<Notification> notification(const QString& title) const
    {
        for (const QSharedPointer<Notification>& one : m_center.notifications()) {
            if (one->data().title() == title)
                return one;
        }
        return {};
    }
};

// An autosave that finds the disk full tells the user why, once while it
// goes on failing, and leaves the file as it was; once there is room the
// next autosave writes the edit.
TEST_F(FlightManagerDisk, AFailedAutosaveSaysWhyOnceAndKeepsTheFile)
{
    Flight* flight = openEdited("autosaved");
    ASSERT_TRUE(flight);
    const QString path = flight->descriptor()->flight().ekvoFilePath();
    const QByteArray before = readFile(path);
    auto* autosave = flight->findChild<QTimer*>(QStringLiteral("autosave"));
    ASSERT_TRUE(autosave);
    autosave->setInterval(1);
    QSignalSpy tick(autosave, &QTimer::timeout);

    ASSERT_TRUE(disk().fill()) << disk().error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tick.size() >= 3; }, TaskWaitMs));
    EXPECT_EQ(readFile(path), before);
    const QList<coretest::PostedNotification> shown = posted();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, "Flight not saved");
    EXPECT_TRUE(shown.at(0).message.startsWith(flight->descriptor()->flight().flightDisplay()))
        << shown.at(0).message.toStdString();
    EXPECT_TRUE(shown.at(0).message.contains(qt_error_string(ENOSPC))) << shown.at(0).message.toStdString();
    EXPECT_TRUE(shown.at(0).actions.isEmpty());
    EXPECT_EQ(m_center.notifications().at(0)->data().level(), NotificationData::Error);

    ASSERT_TRUE(disk().release());
    ASSERT_TRUE(QTest::qWaitFor([&] { return poisInFile(path) == 1; }, TaskWaitMs));
    autosave->stop();
}

// A close that cannot save keeps the flight open, its file as it was, and
// says why, offering "Close without saving"; quitting leaves it open too.
// The user then makes room and closes it again (the edit is saved), or
// closes it without saving from the notification (the file stays as it
// was); an older notification's action does nothing to the flight opened
// again afterwards.
TEST_F(FlightManagerDisk, ACloseThatCannotSaveKeepsTheFlightOpen)
{
    for (const bool withoutSaving : {false, true}) {
        SCOPED_TRACE(withoutSaving ? "closed without saving" : "closed again with room");
        const QString uuid = withoutSaving ? QStringLiteral("dropped") : QStringLiteral("kept");
        Flight* flight = openEdited(uuid);
        ASSERT_TRUE(flight);
        const QString path = flight->descriptor()->flight().ekvoFilePath();
        const QByteArray before = readFile(path);
        QSignalSpy closed(m_manager.get(), &IFlightManager::flightClosed);

        ASSERT_TRUE(disk().fill()) << disk().error().toStdString();
        m_manager->closeFlight(m_flights.flight(uuid));
        EXPECT_EQ(m_manager->openedFlight(uuid), flight);
        EXPECT_EQ(closed.size(), 0);
        EXPECT_EQ(readFile(path), before);
        const QSharedPointer<Notification> shown = notification("Flight not saved");
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->data().message().contains(qt_error_string(ENOSPC)))
            << shown->data().message().toStdString();
        ASSERT_EQ(shown->actions().size(), 1);
        EXPECT_EQ(shown->actions().at(0)->title(), "Close without saving");
        m_manager->closeAll();
        EXPECT_EQ(m_manager->openedFlight(uuid), flight);

        if (withoutSaving) {
            emit shown->actions().at(0)->triggered();
            EXPECT_TRUE(shown->isAcked());
            ASSERT_TRUE(disk().release());
        } else {
            ASSERT_TRUE(disk().release());
            m_manager->closeFlight(m_flights.flight(uuid));
        }
        EXPECT_EQ(m_manager->openedFlight(uuid), nullptr);
        EXPECT_EQ(closed.size(), 1);
        EXPECT_EQ(poisInFile(path), withoutSaving ? 0 : 1);
        if (withoutSaving) {
            EXPECT_EQ(readFile(path), before);
            ASSERT_TRUE(m_manager->openFlightByFile(path));
            runTasks();
            emit shown->actions().at(0)->triggered();
            EXPECT_TRUE(m_manager->openedFlight(uuid));
            EXPECT_EQ(closed.size(), 1);
        }
        for (const QSharedPointer<Notification>& one : m_center.notifications())
            one->setAcked(true);
    }
}

// Logging out while an open flight cannot be saved: the logout stops, the
// user stays logged in with the flight open, its file as it was, and is told
// why. The user then makes room and logs out again (the edit is saved), or
// closes the flight without saving from the notification, and the logout
// goes on.
TEST_F(FlightManagerDisk, ALogoutThatCannotSaveAnOpenFlightStops)
{
    Accounts accounts(*this);
    UserManager& users = accounts.users;
    for (const bool withoutSaving : {false, true}) {
        SCOPED_TRACE(withoutSaving ? "closed without saving" : "logged out again with room");
        QSignalSpy loggedIn(&users, &UserManager::userLoginSuccess);
        users.login(Credentials(QStringLiteral("Ann"), QString()));
        ASSERT_TRUE(loggedIn.wait(TaskWaitMs));
        const QString uuid = withoutSaving ? QStringLiteral("dropped") : QStringLiteral("kept");
        Flight* flight = openEdited(uuid);
        ASSERT_TRUE(flight);
        const QString path = flight->descriptor()->flight().ekvoFilePath();
        const QByteArray before = readFile(path);
        QSignalSpy loggedOut(&users, &UserManager::loggedOut);

        ASSERT_TRUE(disk().fill()) << disk().error().toStdString();
        users.logout();
        EXPECT_TRUE(users.isUserLoggedIn());
        EXPECT_EQ(loggedOut.size(), 0);
        EXPECT_EQ(m_manager->openedFlight(uuid), flight);
        EXPECT_EQ(readFile(path), before);
        const QSharedPointer<Notification> shown = notification("Flight not saved");
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->actions().size(), 1);
        EXPECT_EQ(shown->actions().at(0)->title(), "Close without saving");

        if (withoutSaving) {
            emit shown->actions().at(0)->triggered();
            ASSERT_TRUE(disk().release());
        } else {
            ASSERT_TRUE(disk().release());
            users.logout();
        }
        EXPECT_EQ(m_manager->openedFlight(uuid), nullptr);
        EXPECT_FALSE(users.isUserLoggedIn());
        EXPECT_EQ(loggedOut.size(), 1);
        EXPECT_EQ(poisInFile(path), withoutSaving ? 0 : 1);
        for (const QSharedPointer<Notification>& one : m_center.notifications())
            one->setAcked(true);
    }
}

// A flight file whose uuid is open, read from another file while the open
// flight cannot be saved: the open flight stays, with its edit, and is
// shown; the other file is not opened.
TEST_F(FlightManagerDisk, AnotherFileOfAnOpenFlightThatCannotBeSavedIsNotOpened)
{
    Flight* flight = openEdited("twice");
    ASSERT_TRUE(flight);
    FlightDescriptorData copy = flight->descriptor()->flight();
    copy.setEkvoFilePath(m_root.filePath(QStringLiteral("copy/twice.ekvo")));
    ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("copy"))));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(copy.ekvoFilePath(), copy));
    QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);

    ASSERT_TRUE(disk().fill()) << disk().error().toStdString();
    EXPECT_FALSE(m_manager->openFlightByFile(copy.ekvoFilePath()));
    EXPECT_EQ(m_manager->openedFlight("twice"), flight);
    EXPECT_EQ(flight->pois()->pois().size(), 1);
    EXPECT_EQ(m_flights.flight("twice"), flight->descriptor());
    ASSERT_EQ(already.size(), 1);
    EXPECT_EQ(already.at(0).at(0).value<Flight*>(), flight);
    EXPECT_TRUE(notification("Flight not saved"));
    ASSERT_TRUE(disk().release());
}

// The open flight's folder seen at a second place (a bind mount): opening
// its file from there shows the open flight and reads nothing.
TEST_F(FlightManagerDisk, AnOpenFlightsFileThroughABindMountIsShownNotRead)
{
    Flight* flight = openEdited("bound");
    ASSERT_TRUE(flight);
    const QString folder = QFileInfo(flight->descriptor()->flight().ekvoFilePath()).absolutePath();
    const QString second = m_root.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(second));
    BindMount mount(folder, second);
    if (!mount.isMounted())
        GTEST_SKIP() << "no bind mount here: " << mount.error().toStdString();
    QSignalSpy already(m_manager.get(), &IFlightManager::flightAlreadyOpened);
    const qsizetype tasks = m_tasks.size();

    EXPECT_FALSE(m_manager->openFlightByFile(QDir(second).filePath(QStringLiteral("bound.ekvo"))));
    ASSERT_EQ(already.size(), 1);
    EXPECT_EQ(already.at(0).at(0).value<Flight*>(), flight);
    EXPECT_EQ(m_manager->openedFlight("bound"), flight);
    EXPECT_EQ(flight->pois()->pois().size(), 1);
    EXPECT_EQ(m_tasks.size(), tasks);
    EXPECT_EQ(m_flights.flight("bound")->flight().ekvoFilePath(), flight->descriptor()->flight().ekvoFilePath());
    m_manager->closeAll();
    EXPECT_EQ(poisInFile(QDir(folder).filePath(QStringLiteral("bound.ekvo"))), 1);
}

/// Found flights of the older model's drives, laid out on the small disk.
class FoundFlightsDisk : public FlightManagerDisk
{
protected:
    void SetUp() override
    {
        FlightManagerDisk::SetUp();
        if (IsSkipped())
            return;
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel2Drives(disk().path(), &error)) << error.toStdString();
        m_manager->findFlights({IngestFixture::logDrive(disk().path())}, {IngestFixture::mediaDrive(disk().path())},
                               false);
        runTasks();
        ASSERT_EQ(m_toImport.flights().size(), 2);
        m_uuid = m_toImport.flights().firstKey();
        m_flight = m_toImport.flight(m_uuid)->flight();
    }

    /// Deletes the found flight.
    void deleteFound()
    {
        m_manager->deleteImportFlights({m_uuid});
        runTasks();
    }

    QString m_uuid;
    FlightDescriptorData m_flight;
};

// A flight whose videos lie on a drive that turned read-only keeps every
// file and its entry, and the user is told which files cannot go and why.
TEST_F(FoundFlightsDisk, DeletingAFlightWhoseVideosCannotGoKeepsItWhole)
{
    const QMap<QString, QByteArray> before = FullDisk::filesBelow(disk().path());
    BindMount readOnly(IngestFixture::mediaDrive(disk().path()), IngestFixture::mediaDrive(disk().path()), true);
    ASSERT_TRUE(readOnly.isMounted()) << readOnly.error().toStdString();

    deleteFound();
    EXPECT_EQ(FullDisk::filesBelow(disk().path()), before);
    EXPECT_TRUE(m_toImport.contains(m_uuid));
    const QList<coretest::PostedNotification> shown = posted();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, "Flight not deleted");
    EXPECT_TRUE(shown.at(0).message.contains(qt_error_string(EROFS))) << shown.at(0).message.toStdString();
    for (const QString& video : m_flight.videoFilesPaths())
        EXPECT_TRUE(shown.at(0).message.contains(video)) << shown.at(0).message.toStdString();

    // The next search finds it as it was.
    m_manager->findFlights({IngestFixture::logDrive(disk().path())}, {IngestFixture::mediaDrive(disk().path())},
                           true);
    runTasks();
    ASSERT_TRUE(m_toImport.contains(m_uuid));
    EXPECT_EQ(m_toImport.flight(m_uuid)->flight(), m_flight);
}

// A file that cannot go although its folder is writable (something is
// mounted on a video, as on an immutable file): nothing of the flight is
// deleted, it stays listed, and the user is told which file stayed and why.
TEST_F(FoundFlightsDisk, ADeletionWhereOneFileCannotGoKeepsTheFlightWhole)
{
    const QString stuck = m_flight.videoFilesPaths().first();
    const QString cover = m_root.filePath(QStringLiteral("cover"));
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QMap<QString, QByteArray> before = FullDisk::filesBelow(disk().path());
    {
        BindMount mounted(cover, stuck);
        ASSERT_TRUE(mounted.isMounted()) << mounted.error().toStdString();
        deleteFound();
    }
    EXPECT_EQ(FullDisk::filesBelow(disk().path()), before);
    EXPECT_TRUE(m_toImport.contains(m_uuid));
    const QList<coretest::PostedNotification> shown = posted();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).title, "Flight not deleted");
    EXPECT_TRUE(shown.at(0).message.contains(stuck + ": " + qt_error_string(EBUSY))) << shown.at(0).message.toStdString();
}

} // namespace
