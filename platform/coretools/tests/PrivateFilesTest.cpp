#include <coretools/PrivateFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using korv::PrivateFiles;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << qPrintable(path);
}

class PrivateFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
    QTemporaryDir m_dir;
};

TEST_F(PrivateFilesTest, FoldersAreMadeAndTightenedWithTheirSubfolders)
{
    // Made when missing, parents included.
    ASSERT_TRUE(PrivateFiles::secureFolder(path("new/data"), false));
    EXPECT_EQ(modeOf(path("new/data")), 0700u);

    // Existing ones, and below them every folder but a link to elsewhere.
    ASSERT_TRUE(QDir().mkpath(path("data/logs/old")));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("data/linked")));
    QFile file(path("data/logs/log.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const char* folder : {"data", "data/logs", "data/logs/old", "elsewhere"})
        setMode(path(folder), 0755);
    setMode(path("data/logs/log.txt"), 0644);
    ASSERT_TRUE(PrivateFiles::secureFolder(path("data"), true));
    for (const char* folder : {"data", "data/logs", "data/logs/old"})
        EXPECT_EQ(modeOf(path(folder)), 0700u) << folder;
    EXPECT_EQ(modeOf(path("elsewhere")), 0755u);
    EXPECT_EQ(modeOf(path("data/logs/log.txt")), 0644u) << "files keep their modes: the folder guards them";

    // Without subfolders only the folder itself.
    setMode(path("data/logs"), 0755);
    ASSERT_TRUE(PrivateFiles::secureFolder(path("data"), false));
    EXPECT_EQ(modeOf(path("data/logs")), 0755u);

    // A file in the way is no folder.
    EXPECT_FALSE(PrivateFiles::secureFolder(path("data/logs/log.txt"), false));
}

// A folder that is a symbolic link leads to one that is not the program's
// own (a data folder moved to another disk, a folder of the user's): neither
// it nor anything below it is tightened.
TEST_F(PrivateFilesTest, AFolderThatIsALinkIsNeverFollowed)
{
    ASSERT_TRUE(QDir().mkpath(path("elsewhere/db/old")));
    for (const char* folder : {"elsewhere", "elsewhere/db", "elsewhere/db/old"})
        setMode(path(folder), 0755);
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("data")));
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        EXPECT_FALSE(PrivateFiles::secureFolder(path("data"), subfolders));
        for (const char* folder : {"elsewhere", "elsewhere/db", "elsewhere/db/old"})
            EXPECT_EQ(modeOf(path(folder)), 0755u) << folder;
        EXPECT_TRUE(QFileInfo(path("data")).isSymLink());
    }
}

TEST_F(PrivateFilesTest, SecretFilesAreTightenedOrMadePrivate)
{
    QFile file(path("Lumeris.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[cloud]\n");
    file.close();
    setMode(path("Lumeris.conf"), 0644);
    ASSERT_TRUE(PrivateFiles::secureFile(path("Lumeris.conf"), true));
    EXPECT_EQ(modeOf(path("Lumeris.conf")), 0600u);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[cloud]\n") << "an existing file keeps its content";
    file.close();

    // Missing: made empty and private when asked, else left missing.
    ASSERT_TRUE(PrivateFiles::secureFile(path("fresh.conf"), true));
    EXPECT_EQ(modeOf(path("fresh.conf")), 0600u);
    EXPECT_EQ(QFileInfo(path("fresh.conf")).size(), 0);
    EXPECT_TRUE(PrivateFiles::secureFile(path("user.dat"), false));
    EXPECT_FALSE(QFileInfo::exists(path("user.dat")));

    // A link is not followed, and what is not a regular file is not touched.
    QFile target(path("target"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    setMode(path("target"), 0644);
    ASSERT_TRUE(QFile::link(path("target"), path("link.dat")));
    EXPECT_FALSE(PrivateFiles::secureFile(path("link.dat"), true));
    EXPECT_EQ(modeOf(path("target")), 0644u);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.dat")).constData(), 0644), 0);
    EXPECT_FALSE(PrivateFiles::secureFile(path("pipe.dat"), false));
    EXPECT_EQ(modeOf(path("pipe.dat")), 0644u);
}

} // namespace
