// An import into a full disk (a small file system of the test's own, filled
// up): it fails with the system's reason, stores nothing, leaves no partial
// copy in the import folder, and the drone's files stay byte for byte.
#include <ingest/FileManager.h>
#include <ingest/FlightImporter.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>
#include <tasks/TaskInfo.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::FullDisk;
using korv::testing::IngestFixture;

namespace {

// The cases count video sizes and free room in this unit: a video of 16 pages is 65536 bytes, and
// a room of 4 pages, 16384 bytes, holds at most a quarter of it.
constexpr qint64 Page = 4096;
constexpr qint64 VideoBytes = 16 * Page;

class ImportFullDisk : public korv::testing::FullDiskTest
{
};

TEST_F(ImportFullDisk, FailsWithTheSystemsReasonAndLeavesNothing)
{
    struct Case
    {
        const char* name;
        qint64 videoBytes; // 0: a few bytes
        qint64 room;
    };
    // The rooms rest on a flight of two videos: Page + 2 * VideoBytes is 4096 + 131072 = 135168
    // bytes, both videos and one page more.
    const Case cases[] = {
        {"no room", VideoBytes, 0},
        {"room for the log and a part of a video", VideoBytes, 4 * Page},
        {"room for every file but the flight file", VideoBytes, Page + 2 * VideoBytes},
        {"small files, room for one of them", 0, Page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir drives;
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel2Flights(drives.path(), 1, 1, c.videoBytes, &error)) << error.toStdString();
        const QList<FlightDescriptorData> found =
            Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(drives.path())},
                                            {IngestFixture::mediaDrive(drives.path())}, TaskInfoPtr::create());
        ASSERT_EQ(found.size(), 1);
        ASSERT_EQ(found.first().videoFilesPaths().size(), 2);
        const QMap<QString, QByteArray> drone = FullDisk::filesBelow(drives.path());
        auto files = QSharedPointer<FileManager>::create();
        files->addStorageRoot(drives.path());
        const QString import = disk().filePath(QStringLiteral("Lumeris"));
        // Made while the disk still has space; after fill() the folder itself could eat into the
        // room the case counts on.
        ASSERT_TRUE(QDir().mkpath(import));
        bool stored = false;
        FlightImporter::Library library;
        // Accepts whatever it gets, so a failed import cannot come from the library; the flag
        // tells whether the import got this far.
        library.store = [&](const FlightDescriptorData&, QString*) {
            stored = true;
            return true;
        };

        ASSERT_TRUE(disk().fill(c.room)) << disk().error().toStdString();
        const TaskInfoPtr info = TaskInfoPtr::create();
        FlightImporter::importFlight(found.first(), import, true, files, info, false, library);
        EXPECT_EQ(info->result(), Tasks::Failure);
        // The expected text is built from the error code, so the check holds in whatever language
        // the system words it.
        EXPECT_TRUE(info->message().contains(qt_error_string(ENOSPC))) << info->message().toStdString();
        EXPECT_FALSE(stored);
        // Hidden entries are listed too, so a leftover copy under a dot name also fails the check.
        EXPECT_TRUE(QDir(import).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "no partial copy";
        EXPECT_EQ(FullDisk::filesBelow(drives.path()), drone);

        // With room, the same import goes through.
        ASSERT_TRUE(disk().release()) << disk().error().toStdString();
        // A new task info, as the first one already carries the failure.
        const TaskInfoPtr again = TaskInfoPtr::create();
        FlightImporter::importFlight(found.first(), import, true, files, again, false, library);
        EXPECT_EQ(again->result(), Tasks::Success) << again->message().toStdString();
        EXPECT_TRUE(stored);
        EXPECT_FALSE(QFileInfo::exists(found.first().flightLogFilePath()));
        // The disk is shared by the cases, so the imported copy has to go before the next case
        // fills it.
        ASSERT_TRUE(QDir(import).removeRecursively());
    }
}

} // namespace
