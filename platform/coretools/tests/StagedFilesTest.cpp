#include <coretools/StagedFiles.h>
#include <coretools/WholeFileWriter.h>

#include <veldratest/HostileFiles.h>
#include <veldratest/QtPrinters.h>

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using coretoolstest::permissionBits;
using coretoolstest::readFile;
using coretoolstest::stateOf;
using coretoolstest::writeFile;
using korv::StagedFiles;
using korv::WholeFileWriter;

namespace {

class StagedFilesTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Stages `target` and writes `bytes` into its staged file.
    void stageAndWrite(StagedFiles& files, const QString& target, const QByteArray& bytes)
    {
        QString error;
        const QString staged = files.stage(target, &error);
        ASSERT_FALSE(staged.isEmpty()) << qPrintable(error);
        // A hidden file beside the file the target leads to.
        EXPECT_EQ(QFileInfo(staged).absolutePath(), QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFileInfo(staged).fileName().startsWith(QLatin1Char('.'))) << qPrintable(staged);
        ASSERT_TRUE(WholeFileWriter::writeFile(staged, bytes, &error)) << qPrintable(error);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Files written into a set go in place together on the commit: a new file
// appears, the user's file of the same name is replaced, a link to a file
// stays a link and the file it leads to is replaced; nothing of the set's
// own is left in the folder.
TEST_F(StagedFilesTest, ACommitPutsEveryFileInPlace)
{
    writeFile(path("mine.jpg"), "user's");
    writeFile(path("linked.jpg"), "linked");
    ASSERT_TRUE(QFile::link(path("linked.jpg"), path("link.jpg")));

    StagedFiles files;
    stageAndWrite(files, path("new.jpg"), "new");
    stageAndWrite(files, path("mine.jpg"), "replaced");
    stageAndWrite(files, path("link.jpg"), "through the link");
    EXPECT_EQ(files.targets(), QStringList({path("new.jpg"), path("mine.jpg"), path("link.jpg")}));
    // A file staged already is refused, under its own name or through a
    // link: one file of the set never replaces another.
    for (const QString& again : {path("new.jpg"), path("linked.jpg")}) {
        QString error;
        EXPECT_TRUE(files.stage(again, &error).isEmpty()) << qPrintable(again);
        EXPECT_EQ(error, again + " is written twice by this export");
    }
    EXPECT_EQ(files.targets(), QStringList({path("new.jpg"), path("mine.jpg"), path("link.jpg")}));

    QString error;
    ASSERT_TRUE(files.commit(&error)) << qPrintable(error);
    EXPECT_EQ(readFile(path("new.jpg")), "new");
    EXPECT_EQ(readFile(path("mine.jpg")), "replaced");
    EXPECT_TRUE(QFileInfo(path("link.jpg")).isSymLink());
    EXPECT_EQ(readFile(path("linked.jpg")), "through the link");
    EXPECT_EQ(stateOf(m_dir.path()).keys(), QStringList({"link.jpg", "linked.jpg", "mine.jpg", "new.jpg"}));
    EXPECT_TRUE(files.targets().isEmpty());
}

// Until the commit nothing the user sees changes; a set discarded, or ended
// without a commit, leaves the folder exactly as it was.
TEST_F(StagedFilesTest, ASetNotCommittedLeavesTheFolderAsItWas)
{
    writeFile(path("mine.jpg"), "user's");
    const auto before = stateOf(m_dir.path());
    for (const bool discard : {true, false}) {
        SCOPED_TRACE(discard ? "discarded" : "ended");
        {
            StagedFiles files;
            stageAndWrite(files, path("mine.jpg"), "replaced");
            stageAndWrite(files, path("new.jpg"), "new");
            EXPECT_EQ(readFile(path("mine.jpg")), "user's");
            EXPECT_FALSE(QFileInfo::exists(path("new.jpg")));
            if (discard)
                files.discard();
        }
        EXPECT_EQ(stateOf(m_dir.path()), before);
    }
}

// A target is a regular file or nothing: a named pipe, a folder, a device,
// a link to one of them or a link that leads nowhere is refused with why,
// and stays exactly as it was.
TEST_F(StagedFilesTest, OnlyRegularFilesAreTargets)
{
    using veldratest::Hostile;
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const struct
    {
        Hostile kind;
        const char* why;
    } cases[] = {
        {Hostile::Pipe, "is a named pipe, not a regular file"},
        {Hostile::Folder, "is a folder, not a regular file"},
        {Hostile::DeviceLink, "is a character device, not a regular file"},
        {Hostile::ZeroLink, "is a character device, not a regular file"},
        {Hostile::DanglingLink, "is a symbolic link that leads nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(veldratest::hostileName(c.kind));
        const QString target = m_dir.filePath(QStringLiteral("out/%1.jpg").arg(veldratest::hostileName(c.kind)));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        if (!veldratest::makeHostile(target, c.kind, outside)) {
            ASSERT_EQ(c.kind, Hostile::DeviceLink) << "cannot be made";
            continue; // no device node can be made here
        }
        const auto before = stateOf(QFileInfo(target).absolutePath());
        const auto outsideBefore = stateOf(outside);
        StagedFiles files;
        QString error;
        EXPECT_TRUE(files.stage(target, &error).isEmpty());
        EXPECT_EQ(error, target + QLatin1Char(' ') + QString::fromUtf8(c.why));
        EXPECT_FALSE(StagedFiles::checkTarget(target));
        EXPECT_TRUE(files.targets().isEmpty());
        EXPECT_TRUE(files.commit());
        EXPECT_EQ(stateOf(QFileInfo(target).absolutePath()), before);
        EXPECT_EQ(stateOf(outside), outsideBefore);
        QDir(QFileInfo(target).absolutePath()).removeRecursively();
    }
    EXPECT_TRUE(StagedFiles::checkTarget(path("nothing-there.jpg")));
}

// A commit that cannot put one file in place (its target turned into a
// folder since it was staged) puts none: the user's file it had replaced
// comes back, the new file goes, the later ones never land.
TEST_F(StagedFilesTest, ACommitThatFailsPartWayTakesBackWhatItDid)
{
    writeFile(path("a.jpg"), "user's a");
    writeFile(path("c.jpg"), "user's c");
    const QString userA = veldratest::describe(path("a.jpg"));
    StagedFiles files;
    stageAndWrite(files, path("a.jpg"), "new a");
    stageAndWrite(files, path("b.jpg"), "new b");
    stageAndWrite(files, path("c.jpg"), "new c");
    stageAndWrite(files, path("d.jpg"), "new d");
    ASSERT_TRUE(QFile::remove(path("c.jpg")));
    ASSERT_TRUE(QDir().mkpath(path("c.jpg")));
    const QMap<QString, QString> before{{"a.jpg", userA}, {"c.jpg", veldratest::describe(path("c.jpg"))}};

    QString error;
    EXPECT_FALSE(files.commit(&error));
    EXPECT_EQ(error, QStringLiteral("Cannot put %1 in place: %1 is a folder, not a regular file").arg(path("c.jpg")));
    EXPECT_EQ(readFile(path("a.jpg")), "user's a");
    EXPECT_EQ(stateOf(m_dir.path()), before);
}

// A file that replaces one of the user's gets no wider permissions than it
// had; a new file gets those of any new file.
TEST_F(StagedFilesTest, AReplacedFileKeepsItsNarrowerPermissions)
{
    const mode_t umask = ::umask(022);
    writeFile(path("private.jpg"), "user's");
    ASSERT_EQ(::chmod(QFile::encodeName(path("private.jpg")).constData(), 0600), 0);
    StagedFiles files;
    stageAndWrite(files, path("private.jpg"), "replaced");
    stageAndWrite(files, path("new.jpg"), "new");
    EXPECT_TRUE(files.commit());
    EXPECT_EQ(permissionBits(path("private.jpg")), mode_t(0600));
    EXPECT_EQ(permissionBits(path("new.jpg")), mode_t(0644));
    ::umask(umask);
}
