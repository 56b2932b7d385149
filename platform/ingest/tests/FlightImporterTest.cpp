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
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korv;
using korv::testing::IngestFixture;

namespace {

// Imports and deletes flights over real temporary folders and compares the bytes on disk before
// and after. Most tests hand a found flight to the importer with a file manager that knows the
// drives' roots, then read the outcome from the task. A library object lets a test stand in for
// the database, by recording or refusing the store call or by naming a flight file already listed.
// Together the tests pin an order: check names and places, copy the whole folder, store the
// flight, and only then remove the drone's files.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders and replaces what the file held. The assertion ends only this
// helper: on failure the calling test is marked failed but runs on.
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
        // The search runs once per test. These descriptors are not refreshed when files are moved
        // or deleted, so later steps can name files that are already gone.
        m_found = Tarvo2FlightFinder::findFlights({IngestFixture::logDrive(m_drives.path())},
                                                  {IngestFixture::mediaDrive(m_drives.path())},
                                                  TaskInfoPtr::create());
        // Tests index flights 0 and 1 directly; a fatal failure here keeps their bodies from
        // running.
        ASSERT_EQ(m_found.size(), 2);
    }

    /// A file manager that may touch the drives.
    QSharedPointer<FileManager> files() const
    {
        auto manager = QSharedPointer<FileManager>::create();
        // path() gives the parent, so the drive itself is the root and not its log or media
        // folder. A manager without roots makes the importer refuse the flight.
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
        // Each pass takes its own flight: both share one import folder, where flight 0 would count
        // as already imported the second time.
        const FlightDescriptorData& found = m_found.at(move ? 1 : 0);
        const QStringList sources = found.flightFiles();
        // Read before the import, because a move leaves nothing to compare with afterwards.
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
        // The imported flight lists its new flight file first, so source i is matched by copy i +
        // 1: a log and two videos would be three sources and four copies.
        ASSERT_EQ(copies.size(), sources.size() + 1);
        for (int i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(QFileInfo(copies.at(i + 1)).absolutePath(), folder.absolutePath());
            EXPECT_EQ(bytesOf(copies.at(i + 1)), sourceBytes.at(i));
            EXPECT_EQ(QFileInfo::exists(sources.at(i)), !move) << sources.at(i).toStdString();
        }
        // The flight file describes the imported copy.
        FlightFileEnvelope::Contents contents;
        ASSERT_TRUE(FlightFileEnvelope::read(imported.ekvoFilePath(), contents));
        // Equality covers the paths too, so the written file has to name the copies and not the
        // files on the drone.
        EXPECT_EQ(contents.descriptor, imported);
        // The size counts the log, which is copies.at(1), and the videos. The flight file itself
        // is left out.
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
    // Placed inside a storage root, so the request flag alone decides whether it is copied.
    const QString debug = QDir(IngestFixture::logDrive(m_drives.path())).filePath("FLT0001.dbg");
    writeFile(debug, "debug");
    found.setDebugFilesPaths({debug});
    for (const bool importDebug : {false, true}) {
        // A new folder for each pass; in a shared one the second import would find the flight
        // already there and skip it.
        QTemporaryDir import;
        const TaskInfoPtr info = TaskInfoPtr::create();
        const FlightDescriptorData imported =
            FlightImporter::importFlight(found, import.path(), false, files(), info, importDebug);
        ASSERT_EQ(info->result(), Tasks::Success);
        // The descriptor has to agree with the folder: a debug file that was not copied must not
        // be listed either.
        EXPECT_EQ(imported.debugFilesPaths().size(), importDebug ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(QDir(import.path()).filePath(found.uuid() + "/FLT0001.dbg")), importDebug);
    }
}

// Names and places that could make an import write or read elsewhere fail
// the import before anything is copied.
TEST_F(FlightImporterTest, RefusedBeforeAnythingIsCopied)
{
    QTemporaryDir outside;
    const QString secret = QDir(outside.path()).filePath("secret.MP4");
    writeFile(secret, "secret");
    // Inside the storage, but named like the flight's first video. An import puts its files side
    // by side in one folder, so the two would land on the same path.
    const QString twin = QDir(IngestFixture::logDrive(m_drives.path())).filePath("sub/FLT0001_20240305_101500_001.MP4");
    writeFile(twin, "same name");
    // The link lies in the media folder while its target lies outside, so the place must be judged
    // after the link is resolved.
    const QString link = QDir(IngestFixture::mediaDrive(m_drives.path())).filePath("link.MP4");
    ASSERT_TRUE(QFile::link(secret, link));

    // One way to spoil a good flight: change edits a copy of flight 0, expected is a part of the
    // failure message, and withRoots false passes a file manager that knows no drive.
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
             // The path begins with the media folder's own name, so comparing beginnings would
             // accept it. It is set as the thumbnail to show that files other than videos are
             // checked too.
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
        // A move with debug files is asked for, so a refusal that came too late would show as a
        // missing source.
        const FlightDescriptorData result = FlightImporter::importFlight(
            found, m_import.path(), true, c.withRoots ? files() : QSharedPointer<FileManager>::create(), info, true);
        EXPECT_EQ(info->result(), Tasks::Failure);
        EXPECT_TRUE(info->message().contains(c.expected)) << info->message().toStdString();
        // A refused import hands back the descriptor it was given, with no paths pointing into the
        // import folder.
        EXPECT_EQ(result, found);
        EXPECT_TRUE(QDir(m_import.path()).isEmpty()) << "nothing written";
        // bytesOf() gives empty bytes for a missing file, so this shows both that the file is
        // still there and that it is unchanged.
        EXPECT_EQ(bytesOf(secret), "secret");
        EXPECT_TRUE(QFileInfo::exists(m_found.at(0).flightLogFilePath())) << "nothing moved";
    }
}

TEST_F(FlightImporterTest, AbortLeavesNoFlightFile)
{
    const TaskInfoPtr info = TaskInfoPtr::create();
    info->abort();
    // Asked to move, so the log still being on the drive shows that an abort removes no source.
    FlightImporter::importFlight(m_found.at(0), m_import.path(), true, files(), info, false);
    EXPECT_EQ(info->result(), Tasks::Aborted);
    // Hidden entries are included because partial copies live in folders whose names begin with a
    // dot, which a plain listing skips.
    EXPECT_TRUE(QDir(m_import.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "no partial copy";
    EXPECT_TRUE(QFileInfo::exists(m_found.at(0).flightLogFilePath()));
}

// Deletion removes the files inside the storages; a flight that lists a
// file elsewhere keeps every file and the deletion fails.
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
    // The outside file comes after the real videos, so deleting one by one and stopping at the
    // first refusal would already have lost them.
    forged.setVideoFilesPaths(QStringList(forged.videoFilesPaths()) << secret);
    const TaskInfoPtr failing = TaskInfoPtr::create();
    QStringList deleted;
    // Flight 0 was deleted above and has no files left; it still counts as deleted, while the
    // forged flight makes the whole call return false. The last argument tells the two apart.
    EXPECT_FALSE(FlightImporter::removeFlights({m_found.at(0), forged}, files(), failing, &deleted));
    EXPECT_EQ(failing->result(), Tasks::Failure);
    EXPECT_TRUE(failing->message().contains(secret)) << failing->message().toStdString();
    EXPECT_EQ(deleted, QStringList{m_found.at(0).uuid()}) << "files already gone count as deleted";
    EXPECT_EQ(bytesOf(secret), "secret");
    EXPECT_TRUE(QFileInfo::exists(forged.flightLogFilePath())) << "nothing of a flight goes while a file cannot";

    // Without storage roots, nothing of a found flight may be deleted.
    FlightDescriptorData untouched = m_found.at(1);
    // Gives the log known content at its place, so finding it after the call means that nothing
    // was deleted.
    writeFile(untouched.flightLogFilePath(), "log");
    // The flight is otherwise unchanged; only the missing roots stand in the way.
    EXPECT_FALSE(FlightImporter::removeFlights({untouched}, QSharedPointer<FileManager>::create(), TaskInfoPtr::create()));
    EXPECT_TRUE(QFileInfo::exists(untouched.flightLogFilePath()));
}

// Deleting a found flight deletes the files it names and nothing else: a
// folder among its debug files is never emptied, it goes only when it is
// empty (as the library's removal keeps the folders a flight names).
TEST_F(FlightImporterTest, DeletingAFlightKeepsWhatItsNamedFolderHolds)
{
    const QDir media(IngestFixture::mediaDrive(m_drives.path()));
    // held lists the files put into the debug folder before the deletion; writeFile() creates the
    // notes subfolder on the way.
    const struct
    {
        const char* name;
        QStringList held;
    } cases[] = {
        {"a folder holding the user's files", {"IMG_0001.JPG", "notes/today.txt"}},
        {"an empty folder", {}},
    };
    // The index picks both the case and the flight, because a deletion uses up a flight's files
    // and there are two of each.
    for (int index = 0; index < 2; ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.name);
        FlightDescriptorData flight = m_found.at(index);
        const QDir debug(media.filePath(QStringLiteral("debug-%1").arg(index)));
        ASSERT_TRUE(debug.mkpath(QStringLiteral(".")));
        for (const QString& name : c.held)
            writeFile(debug.filePath(name), "mine");
        // The flight names the folder itself and none of the files in it, which is why those must
        // survive.
        flight.setDebugFilesPaths({debug.path()});

        const TaskInfoPtr info = TaskInfoPtr::create();
        EXPECT_TRUE(FlightImporter::removeFlights({flight}, files(), info)) << info->message().toStdString();
        for (const QString& path : m_found.at(index).flightFiles())
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        for (const QString& name : c.held)
            EXPECT_EQ(bytesOf(debug.filePath(name)), "mine") << name.toStdString();
        // The folder remains exactly when it held something: debug-0 stays with its two files,
        // debug-1 is gone.
        EXPECT_EQ(QFileInfo::exists(debug.path()), !c.held.isEmpty());
        // Deletion first moves files into hidden folders of this name; none may be left behind
        // once it succeeds.
        EXPECT_TRUE(media.entryList({QStringLiteral(".removing-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// A flight already imported is never imported over: its folder and flight
// file stay byte for byte; with a move, the drone's files go only when the
// library's copy holds each of them whole.
TEST_F(FlightImporterTest, AnImportedFlightIsNeverImportedOver)
{
    const FlightDescriptorData& found = m_found.at(0);
    ASSERT_FALSE(found.videoFilesPaths().isEmpty());
    QStringList stored;
    FlightImporter::Library library;
    // Stands in for the database: notes the path of each flight it is asked to store and accepts
    // it.
    library.store = [&](const FlightDescriptorData& flight, QString*) {
        stored << flight.ekvoFilePath();
        return true;
    };
    const TaskInfoPtr first = TaskInfoPtr::create();
    const FlightDescriptorData imported =
        FlightImporter::importFlight(found, m_import.path(), false, files(), first, false, library);
    ASSERT_EQ(first->result(), Tasks::Success);
    EXPECT_FALSE(first->metrics().value(FlightImporter::AlreadyImportedMetric).toBool());
    // The user's work in the imported flight.
    ASSERT_TRUE(FlightFileEnvelope::write(imported.ekvoFilePath(), imported,
                                          QJsonObject{{"pois", QJsonArray{QJsonObject{{"id", "kept"}}}}}));
    const QByteArray work = bytesOf(imported.ekvoFilePath());
    const QString copiedVideo = imported.videoFilesPaths().first();

    struct Case
    {
        const char* name;
        bool move;
        std::function<void()> before;
        Tasks::Result result;
        bool sourcesRemain;
    };
    // The order counts. The copy and the failing move leave the sources in place, and the last
    // case needs them to restore the cut video before its own move removes them. Each before step
    // runs inside the loop, not while this table is built.
    const Case cases[] = {
        {"copy again", false, [] {}, Tasks::Success, true},
        {"move, a file of the library's copy cut short", true,
         [&] { writeFile(copiedVideo, "cut"); }, Tasks::Failure, true},
        {"move, the library's copy whole", true,
         [&] { writeFile(copiedVideo, bytesOf(found.videoFilesPaths().first())); }, Tasks::Success, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Emptied for each case, so that entries of earlier imports are not mistaken for this
        // one's.
        stored.clear();
        const TaskInfoPtr info = TaskInfoPtr::create();
        const FlightDescriptorData again =
            FlightImporter::importFlight(found, m_import.path(), c.move, files(), info, false, library);
        EXPECT_EQ(info->result(), c.result) << info->message().toStdString();
        // The message tells the outcomes apart: a success says the flight was not imported again,
        // a failure says the drone's files were kept.
        EXPECT_TRUE(info->message().contains(c.result == Tasks::Success ? "not imported again" : "kept"))
            << info->message().toStdString();
        EXPECT_EQ(bytesOf(imported.ekvoFilePath()), work) << "the flight file is not written over";
        for (const QString& source : found.flightFiles())
            EXPECT_EQ(QFileInfo::exists(source), c.sourcesRemain) << source.toStdString();
        if (c.result == Tasks::Success) {
            EXPECT_TRUE(info->metrics().value(FlightImporter::AlreadyImportedMetric).toBool());
            EXPECT_EQ(again.ekvoFilePath(), imported.ekvoFilePath());
            // The store call is made even though nothing was copied, exactly once and with the
            // path of the existing flight file.
            EXPECT_EQ(stored, QStringList{imported.ekvoFilePath()}) << "its row is made sure of";
        }
    }
    // After four imports of one flight the folder holds a single entry, with no second copy and no
    // hidden partial one.
    EXPECT_EQ(QDir(m_import.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{found.uuid()});
}

// A flight the library lists elsewhere is not copied into the import
// folder; a folder in the way that is not this flight stops the import.
TEST_F(FlightImporterTest, ListedElsewhereOrAFolderInTheWay)
{
    QTemporaryDir elsewhere;
    FlightDescriptorData listed = m_found.at(0);
    // The flight file lies outside the import folder, so looking there for a folder with this uuid
    // would not find it.
    listed.setEkvoFilePath(QDir(elsewhere.path()).filePath("mine.ekvo"));
    ASSERT_TRUE(FlightFileEnvelope::writeFixture(listed.ekvoFilePath(), listed));
    FlightImporter::Library library;
    // This path is how the importer learns that the library already has the flight.
    library.listedFlightFile = listed.ekvoFilePath();
    const TaskInfoPtr info = TaskInfoPtr::create();
    FlightImporter::importFlight(m_found.at(0), m_import.path(), false, files(), info, false, library);
    EXPECT_EQ(info->result(), Tasks::Success);
    EXPECT_TRUE(info->metrics().value(FlightImporter::AlreadyImportedMetric).toBool());
    EXPECT_TRUE(QDir(m_import.path()).isEmpty());

    const FlightDescriptorData& other = m_found.at(1);
    // Exactly where this flight's own file would go, uuid/uuid.ekvo, but with content that does
    // not read as a flight. A matching name is not enough to count as already imported.
    const QString inTheWay = QDir(m_import.path()).filePath(other.uuid() + "/" + other.uuid() + ".ekvo");
    writeFile(inTheWay, "not a flight");
    const TaskInfoPtr refused = TaskInfoPtr::create();
    // As a move, this also shows that a refusal leaves the drone's log alone.
    FlightImporter::importFlight(other, m_import.path(), true, files(), refused, false);
    EXPECT_EQ(refused->result(), Tasks::Failure);
    EXPECT_EQ(bytesOf(inTheWay), "not a flight");
    EXPECT_TRUE(QFileInfo::exists(other.flightLogFilePath()));
}

// The flight is stored once its folder is whole and before the drone's
// files go; a flight the library refuses leaves no copy and the drone's
// files where they were; a copy that fails halfway leaves nothing.
TEST_F(FlightImporterTest, StoredBeforeTheDronesFilesGoAndFailuresLeaveNothing)
{
    const FlightDescriptorData& found = m_found.at(0);
    FlightImporter::Library library;
    // Filled in from inside the store call, since the state at that moment cannot be seen once the
    // import has returned.
    bool sourcesThere = false;
    bool folderWhole = false;
    library.store = [&](const FlightDescriptorData& flight, QString*) {
        sourcesThere = QFileInfo::exists(found.flightLogFilePath());
        FlightFileEnvelope::Contents contents;
        // Whole means that the flight file reads back as the descriptor being stored, and that the
        // folder already has its final name, with no hidden partial copy beside it.
        folderWhole = FlightFileEnvelope::read(flight.ekvoFilePath(), contents) && contents.descriptor == flight
            && QDir(m_import.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                == QStringList{found.uuid()};
        return true;
    };
    const TaskInfoPtr info = TaskInfoPtr::create();
    FlightImporter::importFlight(found, m_import.path(), true, files(), info, false, library);
    ASSERT_EQ(info->result(), Tasks::Success);
    EXPECT_TRUE(sourcesThere);
    EXPECT_TRUE(folderWhole);
    // Together with sourcesThere this fixes the order: the log was present during the store call
    // and is gone after it.
    EXPECT_FALSE(QFileInfo::exists(found.flightLogFilePath()));

    const FlightDescriptorData& second = m_found.at(1);
    FlightImporter::Library refusing;
    // Refuses the flight with a reason, which has to reach the task's message.
    refusing.store = [](const FlightDescriptorData&, QString* error) {
        *error = QStringLiteral("database is locked");
        return false;
    };
    const TaskInfoPtr refused = TaskInfoPtr::create();
    FlightImporter::importFlight(second, m_import.path(), true, files(), refused, false, refusing);
    EXPECT_EQ(refused->result(), Tasks::Failure);
    EXPECT_TRUE(refused->message().contains("database is locked")) << refused->message().toStdString();
    for (const QString& source : second.flightFiles())
        EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();

    // A video gone between the search and the import: the files copied
    // before it go with the partial copy.
    ASSERT_TRUE(QFile::remove(second.videoFilesPaths().last()));
    const TaskInfoPtr cut = TaskInfoPtr::create();
    FlightImporter::importFlight(second, m_import.path(), true, files(), cut, false);
    EXPECT_EQ(cut->result(), Tasks::Failure);
    // Only the first flight's folder is left, so neither the refused import nor the one cut short
    // has left anything under the second uuid.
    EXPECT_EQ(QDir(m_import.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{found.uuid()})
        << "no partial copy";
    EXPECT_TRUE(QFileInfo::exists(second.flightLogFilePath()));
}

// What a start finds in the import folder: partial copies (removed) and
// the flight folders.
TEST_F(FlightImporterTest, PartialCopiesAndFlightFoldersOfTheImportFolder)
{
    const QDir import(m_import.path());
    // One partial copy holds a file and the next is empty; both have to go.
    writeFile(import.filePath(".importing-abc/log.vlog"), "partial");
    import.mkpath(".importing-empty");
    // The only entry that counts as an imported flight: a visible folder holding a file with the
    // folder's own name.
    writeFile(import.filePath("abc/abc.ekvo"), "{}");
    writeFile(import.filePath("def/other.ekvo"), "{}");
    // Its file name matches, but the folder is hidden. It must survive the cleanup, which goes by
    // the .importing- prefix and not by the leading dot, and still not be listed as a flight.
    writeFile(import.filePath(".hidden/.hidden.ekvo"), "{}");
    import.mkpath("ghi/ghi.ekvo");
    writeFile(import.filePath("notes.txt"), "notes");
    FlightImporter::removePartialImports(import.path());
    // Sorted by name, so the comparison does not depend on the order in which the file system
    // returns entries.
    EXPECT_EQ(import.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({".hidden", "abc", "def", "ghi", "notes.txt"}));
    // The others fall out one by one: def holds a file of another name, .hidden is hidden,
    // ghi/ghi.ekvo is a folder, and notes.txt is not in a flight folder.
    EXPECT_EQ(FlightImporter::importedFlightFiles(import.path()), QStringList{import.filePath("abc/abc.ekvo")});
}
