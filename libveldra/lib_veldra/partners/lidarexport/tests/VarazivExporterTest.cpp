/*
 * Exports a small flight into folders below a temporary root, then checks the files on disk
 * together with the task's state, result and message. The fixture writes the sources and points
 * the descriptor at them before each test. The export runs in the test's own thread, so its
 * outcome can be read as soon as it returns, and a slot connected to the task can look at the
 * folder halfway through.
 */
#include <lidarexport/VarazivExporter.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/TaskInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <cerrno>

using korv::FlightDescriptorData;
using korv::TaskInfo;
using korv::VarazivExporter;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening for writing truncates, so a second call on a path replaces its content. The
    // destructor closes the file, so the bytes are out of Qt's buffer before the caller goes on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// Answers whether the system's `cmp` finds the two files byte-identical.
bool sameBytes(const QString& a, const QString& b)
{
    QProcess cmp;
    cmp.start("cmp", {"--", a, b});
    // The exit code counts only after a normal exit. A `cmp` that does not start, crashes or takes
    // over 30 seconds answers false, just like a difference.
    return cmp.waitForFinished(30000) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own root
// folder, flight and task, and the root is deleted with the object.
class LidarExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("flight/lidar"));
        // The size is 524291 bytes, three more than a round 512 KiB, so a copy made in
        // power-of-two blocks ends with a partial one.
        QByteArray bag(512 * 1024 + 3, Qt::Uninitialized);
        // `i * 7` alone would repeat every 256 bytes; `i / 509` shifts the pattern, so a misplaced
        // block shows. Byte 0 is 0, while byte 512 is 3584 + 1 = 3585, which is 1 in its low eight
        // bits.
        for (int i = 0; i < bag.size(); ++i)
            bag[i] = char(i * 7 + i / 509);
        writeFile(root.filePath("flight/obc.bag"), bag);
        writeFile(root.filePath("flight/lidar/calibration.yaml"), "extrinsics: [0, 0, 0.12]\n");
        writeFile(root.filePath("flight/lidar/sensor.json"), "{\"model\": \"L1\"}\n");
        flight.setObcBagFilePath(root.filePath("flight/obc.bag"));
        // The sensor file is listed before the calibration file, against alphabetical order, so a
        // test can tell the list's order from a sorted one.
        flight.setLidarMetadataFilesPaths(
            {root.filePath("flight/lidar/sensor.json"), root.filePath("flight/lidar/calibration.yaml")});
    }

    // `Hidden` is needed because staged copies start with a dot. A folder that does not exist
    // gives an empty list.
    QStringList exported(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir root;
    FlightDescriptorData flight;
    QSharedPointer<TaskInfo> task = QSharedPointer<TaskInfo>::create();
};

} // namespace

// The copies are made in order, each beside its file, and all go in place
// at the end.
TEST_F(LidarExport, CopiesTheBagFirstThenTheMetadataUnchanged)
{
    const QString folder = root.filePath("export/varaziv");
    // What the folder holds each time the copy reports a file done: the
    // copies beside their files (".<name>.<random>.part"), none in place yet.
    QList<QStringList> seen;
    // Runs inside the export, at each `setProgress` call: once with 0 before the first copy and
    // once after each of the three files, hence four entries in `seen`.
    QObject::connect(task.data(), &TaskInfo::progressChanged, task.data(), [&](quint64, quint64) {
        QStringList names;
        for (const QString& name : exported(folder)) {
            const bool beside = name.startsWith('.') && name.endsWith(".part");
            // The name loses its leading dot and its last two dot-separated parts:
            // ".obc.bag.Ab12.part" becomes "obc.bag", which makes the random part irrelevant to
            // the comparison.
            names << (beside ? name.mid(1).section('.', 0, -3) + " beside" : name);
        }
        seen.append(names);
    });
    QSignalSpy finished(task.data(), &TaskInfo::finished);

    ASSERT_TRUE(VarazivExporter::exportLidarData(flight, folder, task));

    // Each copy stands beside its file from the start of its turn.
    EXPECT_EQ(seen, (QList<QStringList>{{},
                                        {"obc.bag beside"},
                                        {"obc.bag beside", "sensor.json beside"},
                                        {"calibration.yaml beside", "obc.bag beside", "sensor.json beside"}}));
    EXPECT_EQ(exported(folder), QStringList({"calibration.yaml", "obc.bag", "sensor.json"}));
    EXPECT_TRUE(sameBytes(flight.obcBagFilePath(), folder + "/obc.bag"));
    EXPECT_TRUE(sameBytes(flight.lidarMetadataFilesPaths().at(0), folder + "/sensor.json"));
    EXPECT_TRUE(sameBytes(flight.lidarMetadataFilesPaths().at(1), folder + "/calibration.yaml"));
    EXPECT_EQ(task->result(), korv::Tasks::Success);
    EXPECT_TRUE(task->message().isEmpty());
    EXPECT_EQ(finished.count(), 1);
}

// A second export has to replace the files of the first one, without failing on them or leaving
// extra names beside them.
TEST_F(LidarExport, RepeatedExportIntoTheSameFolderSucceeds)
{
    const QString folder = root.filePath("export");
    ASSERT_TRUE(VarazivExporter::exportLidarData(flight, folder, task));
    // The new text has the same length as the old one, so only a comparison of the contents can
    // tell that the file was copied again.
    writeFile(flight.lidarMetadataFilesPaths().at(0), "{\"model\": \"L2\"}\n");

    // The first task already has its result, so the second run is judged on a new one.
    const auto again = QSharedPointer<TaskInfo>::create();
    ASSERT_TRUE(VarazivExporter::exportLidarData(flight, folder, again));
    EXPECT_EQ(again->result(), korv::Tasks::Success);
    EXPECT_TRUE(sameBytes(flight.lidarMetadataFilesPaths().at(0), folder + "/sensor.json"));
    EXPECT_EQ(exported(folder), QStringList({"calibration.yaml", "obc.bag", "sensor.json"}));
}

// Covers the exporter's early return, which comes before any folder is made and before the task is
// used.
TEST_F(LidarExport, NothingToExportLeavesTheTaskUntouched)
{
    struct Case
    {
        const char* what;
        QString bag;
        QStringList metadata;
    };
    const QStringList metadata = flight.lidarMetadataFilesPaths();
    const Case cases[] = {
        {"bag listed but missing on disk", root.filePath("flight/gone.bag"), metadata},
        {"no bag path", QString(), metadata},
        {"bag but no metadata file", flight.obcBagFilePath(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlightDescriptorData data;
        data.setObcBagFilePath(c.bag);
        data.setLidarMetadataFilesPaths(c.metadata);
        const auto info = QSharedPointer<TaskInfo>::create();
        // Both spies are connected before the call, since signals sent earlier would not be
        // counted.
        QSignalSpy progress(info.data(), &TaskInfo::progressChanged);
        QSignalSpy finished(info.data(), &TaskInfo::finished);

        EXPECT_FALSE(VarazivExporter::exportLidarData(data, root.filePath("export"), info));

        EXPECT_EQ(info->state(), korv::Tasks::Waiting);
        EXPECT_EQ(info->result(), korv::Tasks::NoResult);
        EXPECT_EQ(progress.count(), 0);
        EXPECT_EQ(finished.count(), 0);
        EXPECT_FALSE(QFileInfo::exists(root.filePath("export")));
    }
}

// A failed export says why (in the system's words where it has them) and
// leaves the folder as it was: the folders it made are taken away, and the
// user's files stay untouched, also those of the same names as the copies.
TEST_F(LidarExport, FolderOrCopyFailureFailsTheTaskAndRemovesWhatItMade)
{
    struct Case
    {
        const char* what;
        QString folder;
        QString missingMetadata;
        QString reason;
    };
    // A regular file in the path makes creating the folder fail with ENOTDIR, both at that path
    // and below it.
    writeFile(root.filePath("taken"), "a file where the folder should be");
    ASSERT_TRUE(QDir(root.path()).mkpath("users"));
    writeFile(root.filePath("users/notes.txt"), "mine");
    // Shares its name with the flight's bag, so a copy put in place too early would overwrite it.
    writeFile(root.filePath("users/obc.bag"), "an older export");
    const QString gone = root.filePath("flight/lidar/gone.yaml");
    const Case cases[] = {
        {"folder path taken by a file", root.filePath("taken"), {},
         "Cannot make the folder " + root.filePath("taken") + ": " + qt_error_string(ENOTDIR)},
        {"folder below a file", root.filePath("taken/below"), {},
         "Cannot make the folder " + root.filePath("taken/below") + ": " + qt_error_string(ENOTDIR)},
        {"metadata file missing, new folders", root.filePath("export/lidar"), gone, gone + " is not a file"},
        {"metadata file missing, the user's folder", root.filePath("users"), gone, gone + " is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, so the missing file added for one case does not reach the next.
        FlightDescriptorData data = flight;
        // The missing file goes last, so the export fails only after the bag and both metadata
        // files have been staged, when there is something to clean up.
        if (!c.missingMetadata.isEmpty())
            data.setLidarMetadataFilesPaths(data.lidarMetadataFilesPaths() + QStringList{c.missingMetadata});
        const auto info = QSharedPointer<TaskInfo>::create();

        EXPECT_FALSE(VarazivExporter::exportLidarData(data, c.folder, info));

        EXPECT_EQ(info->result(), korv::Tasks::Failure);
        EXPECT_EQ(info->message(), "Failed to export LIDAR data: " + c.reason);
    }
    EXPECT_TRUE(QFileInfo(root.filePath("taken")).isFile());
    // Checks the upper of the two folders made for "export/lidar", so removing just the inner one
    // would not pass.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("export")));
    // The user's older export is still there as it was; nothing else is.
    EXPECT_EQ(exported(root.filePath("users")), QStringList({"notes.txt", "obc.bag"}));
    QFile older(root.filePath("users/obc.bag"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    // The expected text is shorter than 64 bytes, so the cut loses nothing of it, yet keeps a
    // failure message short if the large bag were there instead.
    EXPECT_EQ(older.readAll().left(64), QByteArray("an older export"));
}
