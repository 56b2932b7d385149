// The removal of what a flight names where a file cannot go, in the test's
// own mount namespace: a folder that turned read-only (bound over itself
// read-only), or a file in a writable folder that something is mounted on
// (refused alone, as an immutable file is).
#include <coretools/FileRemoval.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korv;
using korv::testing::BindMount;
using korv::testing::FullDisk;

namespace {

class FileRemovalDisk : public korv::testing::FullDiskTest
{
protected:
    void SetUp() override
    {
        FullDiskTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* name : {"logs/flight.log", "videos/one.mp4", "videos/two.mp4", "flight.ekvo"}) {
            const QString path = disk().filePath(QLatin1String(name));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
            m_named << path;
        }
        ASSERT_TRUE(QDir().mkpath(disk().filePath("cover")));
        QFile cover(disk().filePath("cover/file"));
        ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    }

    /// Every folder below the disk, hidden ones too.
    QStringList foldersBelow()
    {
        QStringList folders;
        QDirIterator it(disk().path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << it.next();
        folders.sort();
        return folders;
    }

    QStringList m_named;
};

} // namespace

// One file that cannot go keeps them all: the files moved aside before it go
// back, nothing is deleted, no hidden folder stays, and the failure names the
// file and the system's reason.
TEST_F(FileRemovalDisk, OneFileThatCannotGoKeepsThemAll)
{
    const QString stuck = disk().filePath("videos/two.mp4");
    const struct
    {
        const char* name;
        QString source;
        QString target;
        bool readOnly;
        int reason;
    } cases[] = {
        {"its folder turned read-only", disk().filePath("videos"), disk().filePath("videos"), true, EROFS},
        {"something is mounted on it", disk().filePath("cover/file"), stuck, false, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> files = FullDisk::filesBelow(disk().path());
        const QStringList folders = foldersBelow();
        {
            BindMount mounted(c.source, c.target, c.readOnly);
            ASSERT_TRUE(mounted.isMounted()) << mounted.error().toStdString();
            const FileRemoval::Removal removal = FileRemoval::removeNamed(m_named);
            EXPECT_FALSE(removal.removed);
            EXPECT_TRUE(removal.untouched);
            EXPECT_TRUE(removal.failures.contains(stuck + QStringLiteral(": ") + qt_error_string(c.reason)))
                << removal.failures.join('\n').toStdString();
            EXPECT_EQ(removal.remaining, m_named);
        }
        EXPECT_EQ(FullDisk::filesBelow(disk().path()), files);
        EXPECT_EQ(foldersBelow(), folders);
    }
}
