// Importing found flights into the import folder, and deleting found
// flights, over real folders.

#include <ingest/FileManager.h>
#include <ingest/FlightFileEnvelope.h>
#include <ingest/FlightImporter.h>
#include <ingest/Tarvo2FlightFinder.h>
#include <ingestfixtures/IngestFixture.h>

#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;
using korv::testing::IngestFixture;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// Older-model drives with their two flights found, and an import folder.
class FlightImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(IngestFixture::makeModel2Drives(m_drives.path(), &error)) << error.toStdString();
        m_found = Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(m_drives.path())},
                                                  {IngestFixture::mediaDrive(m_drives.path())},
                                                  TaskInfoPtr::create());
        ASSERT_EQ(m_found.size(), 2);
    }

    /// A file manager that may touch the drives.
    QSharedPointer<FileManager> files() const
    {
        auto manager = QSharedPointer<FileManager>::create();
        manager->addStorageRoot(QFileInfo(IngestFixture::logDrive(m_drives.path())).path());
        manager->addStorageRoot(QFileInfo(IngestFixture::mediaDrive(m_drives.path())).path());
        return manager;
    }

    QTemporaryDir m_drives;
    QTemporaryDir m_import;
    QList<FlightDescriptorData> m_found;
};

} // namespace

TEST_F(FlightImporterTest, CopyKeepsTheSourcesAndMoveRemovesThem)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        const FlightDescriptorData& found = m_found.at(move ? 1 : 0);
        const QStringList sources = found.flightFiles();
        QList<QByteArray> sourceBytes;
        for (const QString& source : sources)
            sourceBytes << bytesOf(source);

        const TaskInfoPtr info = TaskInfoPtr::create();
        const FlightDescriptorData imported =
            FlightImporter::importFlight(found, m_import.path(), move, files(), info, false);
        ASSERT_EQ(info->result(), Tasks::Success) << info->message().toStdString();
        EXPECT_TRUE(info->firstMessage().isEmpty());

        const QDir folder(QDir(m_import.path()).filePath(found.uuid()));
        EXPECT_EQ(imported.ekvoFilePath(), folder.filePath(found.uuid() + ".ekvo"));
        const QStringList copies = imported.flightFiles();
        ASSERT_EQ(copies.size(), sources.size() + 1);
        for (int i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(QFileInfo(copies.at(i + 1)).absolutePath(), folder.absolutePath());
            EXPECT_EQ(bytesOf(copies.at(i + 1)), sourceBytes.at(i));
            EXPECT_EQ(QFileInfo::exists(sources.at(i)), !move) << sources.at(i).toStdString();
        }
        // The flight file describes the imported copy.
        FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(FlightFileEnvelope::read(imported.ekvoFilePath(), contents));
        EXPECT_EQ(contents.descriptor, imported);
        EXPECT_EQ(imported.flightFilesSize(), QFileInfo(copies.at(1)).size() + [&] {
            qint64 size = 0;
            for (const QString& video : imported.videoFilesPaths())
                size += QFileInfo(video).size();
            return size;
        }());
    }
}

TEST_F(FlightImporterTest, DebugFilesOnlyOnRequest)
{
    FlightDescriptorData found = m_found.at(0);
    const QString debug = QDir(IngestFixture::logDrive(m_drives.path())).filePath("FLT0001.dbg");
    writeFile(debug, "debug");
    found.setDebugFilesPaths({debug});
    for (const bool importDebug : {false, true}) {
        const TaskInfoPtr info = TaskInfoPtr::create();
        const FlightDescriptorData imported =
            FlightImporter::importFlight(found, m_import.path(), false, files(), info, importDebug);
        ASSERT_EQ(info->result(), Tasks::Success);
        EXPECT_EQ(imported.debugFilesPaths().size(), importDebug ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(QDir(m_import.path()).filePath(found.uuid() + "/FLT0001.dbg")), importDebug);
    }
}

// Names and places that could make an import write or read elsewhere fail
// the import before anything is copied.
TEST_F(FlightImporterTest, RefusedBeforeAnythingIsCopied)
{
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath("secret.MP4");
    writeFile(secret, "secret");
    const QString twin = QDir(IngestFixture::logDrive(m_drives.path())).filePath("sub/FLT0001_20240305_101500_001.MP4");
    writeFile(twin, "same name");
    const QString link = QDir(IngestFixture::mediaDrive(m_drives.path())).filePath("link.MP4");
    ASSERT_TRUE(QFile::link(secret, link));

    struct Case
    {
        const char* name;
        std::function<void(FlightDescriptorData&)> change;
        QString expected;
        bool withRoots;
    };
    const Case cases[] = {
        {"uuid leaving the folder", [](FlightDescriptorData& d) { d.setUuid("../escape"); }, "cannot name a folder", true},
        {"empty uuid", [](FlightDescriptorData& d) { d.setUuid(QString()); }, "cannot name a folder", true},
        {"file elsewhere", [&](FlightDescriptorData& d) { d.setVideoFilesPaths({secret}); }, "outside", true},
        {"dot-dot path", [&](FlightDescriptorData& d) {
             d.setThumbnailFilePath(IngestFixture::mediaDrive(m_drives.path()) + "/../../" +
                                    QDir(m_drives.path()).relativeFilePath(secret));
         }, "outside", true},
        {"link leading out", [&](FlightDescriptorData& d) { d.setVideoFilesPaths({link}); }, "outside", true},
        {"two files of one name", [&](FlightDescriptorData& d) {
             d.setVideoFilesPaths(QStringList(d.videoFilesPaths()) << twin);
         }, "Two files", true},
        {"no storage roots", [](FlightDescriptorData&) {}, "outside", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightDescriptorData found = m_found.at(0);
        c.change(found);
        const TaskInfoPtr info = TaskInfoPtr::create();
        const FlightDescriptorData result = FlightImporter::importFlight(
            found, m_import.path(), true, c.withRoots ? files() : QSharedPointer<FileManager>::create(), info, true);
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(info->message().contains(c.expected)) << info->message().toStdString();
        EXPECT_EQ(result, found);
        EXPECT_TRUE(QDir(m_import.path()).isEmpty()) << "nothing written";
        EXPECT_EQ(bytesOf(secret), "secret");
        EXPECT_TRUE(QFileInfo::exists(m_found.at(0).flightLogFilePath())) << "nothing moved";
    }
}

TEST_F(FlightImporterTest, AbortLeavesNoFlightFile)
{
    const TaskInfoPtr info = TaskInfoPtr::create();
    info->abort();
    FlightImporter::importFlight(m_found.at(0), m_import.path(), true, files(), info, false);
    EXPECT_EQ(info->result(), Tasks::Aborted);
    EXPECT_FALSE(QFileInfo::exists(QDir(m_import.path()).filePath(m_found.at(0).uuid() + "/" + m_found.at(0).uuid() + ".ekvo")));
    EXPECT_TRUE(QFileInfo::exists(m_found.at(0).flightLogFilePath()));
}

// Deletion removes the files inside the storages; a listed file elsewhere
// is kept and the deletion fails.
TEST_F(FlightImporterTest, RemoveFlightsOnlyInsideTheirFolders)
{
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath("secret.MP4");
    writeFile(secret, "secret");

    const TaskInfoPtr info = TaskInfoPtr::create();
    EXPECT_TRUE(FlightImporter::removeFlights({m_found.at(0)}, files(), info));
    EXPECT_EQ(info->result(), Tasks::Success);
    for (const QString& path : m_found.at(0).flightFiles())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();

    FlightDescriptorData forged = m_found.at(1);
    forged.setVideoFilesPaths(QStringList(forged.videoFilesPaths()) << secret);
    const TaskInfoPtr failing = TaskInfoPtr::create();
    EXPECT_FALSE(FlightImporter::removeFlights({forged}, files(), failing));
    EXPECT_EQ(failing->result(), Tasks::Failure);
    EXPECT_EQ(bytesOf(secret), "secret");
    EXPECT_FALSE(QFileInfo::exists(forged.flightLogFilePath())) << "files inside are still deleted";

    // Without storage roots, nothing of a found flight may be deleted.
    FlightDescriptorData untouched = m_found.at(1);
    writeFile(untouched.flightLogFilePath(), "log");
    EXPECT_FALSE(FlightImporter::removeFlights({untouched}, QSharedPointer<FileManager>::create(), TaskInfoPtr::create()));
    EXPECT_TRUE(QFileInfo::exists(untouched.flightLogFilePath()));
}
