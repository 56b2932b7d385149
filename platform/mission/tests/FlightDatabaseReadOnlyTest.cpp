// The flight library on a file system that turned read-only (a small one of
// the test's own, remounted read-only in its mount namespace): the flights
// stored before are still listed; a write fails with SQLite's reason.
#include <mission/FlightDatabase.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace korv;

namespace {

class ReadOnlyLibrary : public korv::testing::FullDiskTest
{
protected:
    FlightDescriptorData flight(const QString& uuid) const
    {
        FlightDescriptorData data(uuid);
        data.setEkvoFilePath(QDir(m_flights.path()).filePath(uuid + QStringLiteral("/f.ekvo")));
        return data;
    }

    QTemporaryDir m_flights;
};

TEST_F(ReadOnlyLibrary, WritesFailWithTheReasonAndStoredFlightsStayListed)
{
    const QString file = disk().filePath(QStringLiteral("db/flights.sqlite"));
    ASSERT_TRUE(FlightDatabase(file).addFlight(flight(QStringLiteral("a"))));
    const QByteArray mountPoint = QFile::encodeName(disk().path());
    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    FlightDatabase database(file);
    ASSERT_EQ(database.listFlights().size(), 1) << database.lastError().toStdString();
    EXPECT_FALSE(database.addFlight(flight(QStringLiteral("b"))));
    EXPECT_TRUE(database.lastError().contains(QStringLiteral("readonly"))) << database.lastError().toStdString();
    EXPECT_FALSE(database.removeFlight(flight(QStringLiteral("a")).ekvoFilePath()));
    EXPECT_FALSE(database.lastError().isEmpty());

    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
    EXPECT_TRUE(database.addFlight(flight(QStringLiteral("b")))) << database.lastError().toStdString();
}

} // namespace
