#include <coretools/FilesUtils.h>

#include <tasks/TaskInfo.h>

#include <fulldisk/FullDisk.h>

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>

#include <cerrno>
#include <sys/stat.h>

using coretoolstest::pattern;
using coretoolstest::permissionBits;
using coretoolstest::readFile;
using coretoolstest::writeFile;
using korv::FilesUtils;
using korv::TaskInfo;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QList<QPair<quint64, quint64>> progressOf(const QSignalSpy& spy)
{
    QList<QPair<quint64, quint64>> steps;
    for (const QList<QVariant>& call : spy)
        steps.append({call.at(0).toULongLong(), call.at(1).toULongLong()});
    return steps;
}

using Steps = QList<QPair<quint64, quint64>>;

class CopyFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("from/a"));
        ASSERT_TRUE(QDir(root.path()).mkpath("to"));
        to = root.filePath("to");
    }

    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath("from/" + name);
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir root;
    QString to;
    QSharedPointer<TaskInfo> task = QSharedPointer<TaskInfo>::create();
};

} // namespace

TEST_F(CopyFiles, CopiesEveryFileByteForByteWithProgressInListOrder)
{
    const QByteArray big = pattern(3 * 1024 * 1024 + 17, 'b');
    const QByteArray small = pattern(5, 'm');
    const QStringList files = {source("flight.bag", big), source("a/meta-2.yaml", small), source("empty.json", {})};
    QSignalSpy progress(task.data(), &TaskInfo::progressChanged);

    ASSERT_TRUE(FilesUtils::copyFilesToDir(files, QDir(to), task));

    EXPECT_EQ(readFile(to + "/flight.bag"), big);
    EXPECT_EQ(readFile(to + "/meta-2.yaml"), small);
    EXPECT_TRUE(QFileInfo(to + "/empty.json").isFile());
    EXPECT_EQ(QFileInfo(to + "/empty.json").size(), 0);
    EXPECT_EQ(entries(to), QStringList({"empty.json", "flight.bag", "meta-2.yaml"}));
    EXPECT_EQ(progressOf(progress), Steps({{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    // The sources are left as they were, and the task gets no outcome.
    EXPECT_EQ(readFile(files.at(0)), big);
    EXPECT_FALSE(task->isFinished());
}

TEST_F(CopyFiles, RepeatedCopyReplacesTheEarlierOne)
{
    const QString path = source("flight.bag", "first copy, longer than the second");
    ASSERT_TRUE(FilesUtils::copyFilesToDir({path}, QDir(to), task));
    writeFile(path, "second");
    ASSERT_TRUE(FilesUtils::copyFilesToDir({path}, QDir(to), nullptr));
    EXPECT_EQ(readFile(to + "/flight.bag"), QByteArray("second"));
    EXPECT_EQ(entries(to), QStringList({"flight.bag"}));
}

TEST_F(CopyFiles, StopsAtTheFirstFileThatCannotBeCopied)
{
    struct Case
    {
        const char* what;
        QString unreadable;
    };
    const Case cases[] = {
        {"missing file", root.filePath("from/missing.yaml")},
        {"a folder", root.filePath("from/a")},
        {"empty path", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(to).removeRecursively();
        QDir().mkpath(to);
        const auto info = QSharedPointer<TaskInfo>::create();
        QSignalSpy progress(info.data(), &TaskInfo::progressChanged);
        const QStringList files = {source("flight.bag", "bag"), c.unreadable, source("last.yaml", "last")};

        EXPECT_FALSE(FilesUtils::copyFilesToDir(files, QDir(to), info));

        // The file before the failure is complete; nothing after it is begun.
        EXPECT_EQ(entries(to), QStringList({"flight.bag"}));
        EXPECT_EQ(progressOf(progress), Steps({{0, 3}, {1, 3}}));
        EXPECT_FALSE(info->isFinished());
    }
}

TEST_F(CopyFiles, FailsIntoAFolderThatIsNotThere)
{
    const QString path = source("flight.bag", "bag");
    EXPECT_FALSE(FilesUtils::copyFilesToDir({path}, QDir(root.filePath("nowhere")), task));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("nowhere")));
    // A file where the folder should be.
    writeFile(root.filePath("plain"), "plain");
    EXPECT_FALSE(FilesUtils::copyFilesToDir({path}, QDir(root.filePath("plain")), task));
    EXPECT_EQ(readFile(root.filePath("plain")), QByteArray("plain"));
}

TEST_F(CopyFiles, RefusesTwoFilesOfTheSameNameBeforeCopyingAnything)
{
    const QStringList files = {source("flight.bag", "bag"), source("meta.yaml", "one"),
                               source("a/meta.yaml", "two")};
    QSignalSpy progress(task.data(), &TaskInfo::progressChanged);
    EXPECT_FALSE(FilesUtils::copyFilesToDir(files, QDir(to), task));
    EXPECT_TRUE(entries(to).isEmpty());
    EXPECT_EQ(progress.count(), 0);
}

TEST_F(CopyFiles, EmptyListCopiesNothingAndSucceeds)
{
    EXPECT_TRUE(FilesUtils::copyFilesToDir({}, QDir(to), task));
    EXPECT_TRUE(entries(to).isEmpty());
}

// A write that fails half-way (here: the process's file-size limit, as a full
// disk would) leaves neither a partial file nor a temporary one, and an older
// copy of the same name stays whole.
TEST_F(CopyFiles, WriteFailureHalfWayLeavesNoPartialFile)
{
    const QByteArray big = pattern(2 * 1024 * 1024, 'x');
    const QStringList files = {source("flight.bag", big)};
    writeFile(to + "/flight.bag", "older copy");

    bool copied = true;
    QString error;
    {
        korv::testing::FileSizeLimit full(1024 * 1024);
        ASSERT_TRUE(full.isActive());
        copied = FilesUtils::copyFilesToDir(files, QDir(to), task, &error);
    }

    EXPECT_FALSE(copied);
    EXPECT_EQ(error, qt_error_string(EFBIG));
    EXPECT_EQ(entries(to), QStringList({"flight.bag"}));
    EXPECT_EQ(readFile(to + "/flight.bag"), QByteArray("older copy"));
}

// A copy never lets more people read or write than its source does: a new
// copy, and one that replaces a more open file, keep only the source's bits.
TEST_F(CopyFiles, CopiesNeverWidenPermissions)
{
    const mode_t umask = ::umask(022);
    const QString secret = source("shadow", "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0640), 0);
    const QString owners = source("owners.yaml", "mine");
    ASSERT_EQ(::chmod(QFile::encodeName(owners).constData(), 0600), 0);
    writeFile(to + "/owners.yaml", "older copy");
    ASSERT_EQ(::chmod(QFile::encodeName(to + "/owners.yaml").constData(), 0666), 0);

    EXPECT_TRUE(FilesUtils::copyFilesToDir({secret, owners}, QDir(to), task));
    EXPECT_EQ(permissionBits(to + "/shadow"), mode_t(0640));
    EXPECT_EQ(permissionBits(to + "/owners.yaml"), mode_t(0600));
    EXPECT_EQ(readFile(to + "/owners.yaml"), QByteArray("mine"));
    ::umask(umask);
}

// A copy's source is read only as a regular file, without waiting: a pipe
// (whose opening would wait for ever), a device that never ends, a folder,
// or a link to one of them is refused unopened, its reason named, and no
// copy is made.
TEST_F(CopyFiles, ASourceThatIsNotARegularFileIsRefusedUnopened)
{
    const QStringList refused = veldratest::makeRefusedFiles(QDir(root.filePath("from")), ".bin", true);
    ASSERT_FALSE(refused.isEmpty());
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        {
            veldratest::PipeWatch watch(root.filePath("from/pipe.bin"));
            EXPECT_FALSE(FilesUtils::copyFile(path, to + "/copy.bin", &error));
            EXPECT_FALSE(watch.opened()) << "the pipe was opened";
        }
        EXPECT_TRUE(error.contains(path)) << qPrintable(error);
        EXPECT_TRUE(entries(to).isEmpty()) << qPrintable(entries(to).join(','));
    }
}
