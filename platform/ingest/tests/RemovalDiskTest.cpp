// Deleting found flights from the older model's drives where a file cannot
// go: the media drive turned read-only (bound over itself read-only, in the
// test's own mount namespace), or a video that something is mounted on (its
// folder writable, the file alone refused, as an immutable file is).
#include <ingest/FileManager.h>
#include <ingest/FlightImporter.h>
#include <ingest/LocalFileClient.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>
#include <tasks/TaskInfo.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::BindMount;
using korv::testing::FullDisk;
using korv::testing::IngestFixture;

namespace {

/// The older model's drives with their two flights found.
class RemovalDisk : public korv::testing::FullDiskTest
{
protected:
    void SetUp() override
    {
        FullDiskTest::SetUp();
        if (IsSkipped())
            return;
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel2Drives(m_drives.path(), &error)) << error.toStdString();
        m_found = find();
        ASSERT_EQ(m_found.size(), 2);
    }

    QList<FlightDescriptorData> find() const
    {
        return Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(m_drives.path())},
                                               {IngestFixture::mediaDrive(m_drives.path())}, TaskInfoPtr::create());
    }

    QSharedPointer<FileManager> files() const
    {
        auto manager = QSharedPointer<FileManager>::create();
        manager->addStorageRoot(m_drives.path());
        return manager;
    }

    QTemporaryDir m_drives;
    QList<FlightDescriptorData> m_found;
};

// Every file of a flight is checked before any is deleted: with the media
// drive read-only, the flight's log stays too, the deletion fails naming the
// videos and the system's reason, and the next search finds the flight whole.
TEST_F(RemovalDisk, AFlightWhoseVideosCannotGoKeepsEveryFile)
{
    const QMap<QString, QByteArray> before = FullDisk::filesBelow(m_drives.path());
    BindMount readOnly(IngestFixture::mediaDrive(m_drives.path()), IngestFixture::mediaDrive(m_drives.path()), true);
    ASSERT_TRUE(readOnly.isMounted()) << readOnly.error().toStdString();

    const TaskInfoPtr info = TaskInfoPtr::create();
    QStringList deleted;
    EXPECT_FALSE(FlightImporter::removeFlights({m_found.at(0)}, files(), info, &deleted));
    EXPECT_EQ(info->result(), Tasks::Failure);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(FullDisk::filesBelow(m_drives.path()), before);
    const QString message = info->message();
    EXPECT_TRUE(message.contains(qt_error_string(EROFS))) << message.toStdString();
    for (const QString& video : m_found.at(0).videoFilesPaths())
        EXPECT_TRUE(message.contains(video)) << message.toStdString();
    EXPECT_EQ(find(), m_found);
}

// A file that cannot go although its folder is writable (something is
// mounted on a video, as on an immutable file): nothing of the flight is
// deleted, the deletion fails naming that file and why, and the next search
// finds the flight whole.
TEST_F(RemovalDisk, AFileThatCannotGoKeepsTheWholeFlight)
{
    const FlightDescriptorData& flight = m_found.at(0);
    ASSERT_GE(flight.videoFilesPaths().size(), 2);
    const QString stuck = flight.videoFilesPaths().last();
    QTemporaryDir elsewhere;
    const QString cover = QDir(elsewhere.path()).filePath(QStringLiteral("cover"));
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QMap<QString, QByteArray> before = FullDisk::filesBelow(m_drives.path());
    {
        BindMount mounted(cover, stuck);
        ASSERT_TRUE(mounted.isMounted()) << mounted.error().toStdString();
        const TaskInfoPtr info = TaskInfoPtr::create();
        QStringList deleted;
        EXPECT_FALSE(FlightImporter::removeFlights({flight}, files(), info, &deleted));
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(deleted.isEmpty());
        const QString message = info->message();
        EXPECT_TRUE(message.contains(QStringLiteral("Nothing deleted"))) << message.toStdString();
        EXPECT_TRUE(message.contains(stuck + QStringLiteral(": ") + qt_error_string(EBUSY))) << message.toStdString();
    }
    EXPECT_EQ(FullDisk::filesBelow(m_drives.path()), before);
    EXPECT_EQ(find(), m_found);
}

// The local file client removes all of the paths it is given or, when one
// cannot go, none of them.
TEST_F(RemovalDisk, TheLocalClientRemovesAllOrNothing)
{
    const QString writable = disk().filePath(QStringLiteral("writable"));
    const QString locked = disk().filePath(QStringLiteral("locked"));
    for (const QString& folder : {writable, locked}) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("sub/b")}) {
            QFile file(QDir(folder).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    const QMap<QString, QByteArray> before = FullDisk::filesBelow(disk().path());
    BindMount readOnly(locked + QStringLiteral("/sub"), locked + QStringLiteral("/sub"), true);
    ASSERT_TRUE(readOnly.isMounted()) << readOnly.error().toStdString();
    const LocalFileClient client;
    const struct
    {
        const char* name;
        QStringList paths;
    } cases[] = {
        {"a file in a read-only folder", {writable + QStringLiteral("/a"), locked + QStringLiteral("/sub/b")}},
        {"files of both folders", {writable + QStringLiteral("/a"), writable + QStringLiteral("/sub/b"),
                                   locked + QStringLiteral("/a"), locked + QStringLiteral("/sub/b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<SourcePath> paths;
        for (const QString& path : c.paths)
            paths << SourcePath(path);
        const TaskInfoPtr info = TaskInfoPtr::create();
        EXPECT_FALSE(client.removePaths(paths, info));
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(info->message().contains(locked + QStringLiteral("/sub/b"))) << info->message().toStdString();
        EXPECT_EQ(FullDisk::filesBelow(disk().path()), before);
    }
}

} // namespace
