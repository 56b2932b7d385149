// The one removal of what a flight names: only the files named, a folder only
// when left empty. Refusals, which need a mount, are in FileRemovalDiskTest.
#include <coretools/FileRemoval.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korv;

namespace {

bool write(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Every entry below `folder`, folders and hidden ones too, by relative path.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

// What is named goes, each kind of entry as itself (a link, never what it
// leads to; a pipe without being opened); a folder named goes only when the
// files leave it empty, deepest first; the rest stays, and no hidden folder
// is left behind.
TEST(FileRemovalTest, RemovesOnlyTheFilesNamedAndTheFoldersLeftEmpty)
{
    QTemporaryDir root;
    const QDir base(root.path());
    ASSERT_TRUE(write(base.filePath("outside/precious.mp4"), "precious"));
    ASSERT_TRUE(write(base.filePath("flight/log.kvn")));
    ASSERT_TRUE(write(base.filePath("flight/video.mp4")));
    ASSERT_TRUE(write(base.filePath("flight/notes.txt"), "mine"));
    ASSERT_TRUE(write(base.filePath("flight/maps/run/cloud.pcd")));
    ASSERT_TRUE(write(base.filePath("flight/DCIM/IMG_0001.JPG"), "mine"));
    ASSERT_TRUE(base.mkpath("flight/empty"));
    ASSERT_TRUE(QFile::link(base.filePath("outside/precious.mp4"), base.filePath("flight/link.mp4")));
    ASSERT_TRUE(QFile::link(base.filePath("nowhere"), base.filePath("flight/dangling.mp4")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(base.filePath("flight/pipe.mp4")).constData(), 0600), 0);

    const QStringList named = {
        base.filePath("flight/log.kvn"),           base.filePath("flight/video.mp4"),
        base.filePath("flight/link.mp4"),          base.filePath("flight/dangling.mp4"),
        base.filePath("flight/pipe.mp4"),          base.filePath("flight/maps/run/cloud.pcd"),
        base.filePath("flight/never-made.mp4"),    base.filePath("flight/DCIM"),
        base.filePath("flight/empty"),             base.filePath("flight/maps/run"),
        base.filePath("flight/maps"),              base.filePath("flight"),
    };
    const FileRemoval::Removal removal = FileRemoval::removeNamed(named);
    EXPECT_TRUE(removal.removed);
    EXPECT_TRUE(removal.failures.isEmpty()) << removal.failures.join('\n').toStdString();
    EXPECT_TRUE(removal.remaining.isEmpty()) << removal.remaining.join('\n').toStdString();
    EXPECT_EQ(entriesBelow(root.path()),
              QStringList({"flight", "flight/DCIM", "flight/DCIM/IMG_0001.JPG", "flight/notes.txt", "outside",
                           "outside/precious.mp4"}));
}

// Named twice, or through another spelling of the same path, a file is
// removed once and the removal succeeds.
TEST(FileRemovalTest, APathNamedTwiceIsRemovedOnce)
{
    QTemporaryDir root;
    const QDir base(root.path());
    ASSERT_TRUE(write(base.filePath("a/file")));
    const FileRemoval::Removal removal =
        FileRemoval::removeNamed({base.filePath("a/file"), base.filePath("a/./file"), base.filePath("a/../a/file")});
    EXPECT_TRUE(removal.removed) << removal.failures.join('\n').toStdString();
    EXPECT_EQ(entriesBelow(root.path()), QStringList({"a"}));
}
