/*
 * Tests the finder that lists the crash-dump files of a folder, reads them and announces each
 * readable one by a signal with its name, text and path. Matching files are laid out next to near
 * misses in a temporary folder, and the listing and the signals are compared in name order.
 * Deleting is a separate static call, checked for a present file, one already gone and one that
 * cannot be removed. Files that fail to read or exceed the size limit must be skipped with a
 * warning.
 */
#include <crashvault/CrashVaultFinder.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::CrashVaultFinder;
using veldratest::LogCapture;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // The file is closed when the function returns. A failed ASSERT ends only this helper; the
    // calling test goes on and is marked failed.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

/// Opens the protected statics for the test.
struct OpenFinder : CrashVaultFinder
{
    using CrashVaultFinder::findCrashDumps;
    using CrashVaultFinder::getName;
    using CrashVaultFinder::readCrashDump;
};

TEST(CrashVaultFinderTest, NamesFromSerialAndBaseName)
{
    // The base name ends at the first dot, so "CRD_0007.LOG" and "CRD_0007.LOG.old" get the same
    // name, and the folder plays no part in it.
    EXPECT_EQ(OpenFinder::getName(QStringLiteral("AB123"), QStringLiteral("/any/folder/CRD_0007.LOG")),
              QStringLiteral("AB123-CRD_0007"));
    EXPECT_EQ(OpenFinder::getName(QStringLiteral("AB123"), QStringLiteral("CRD_0007.LOG.old")),
              QStringLiteral("AB123-CRD_0007"));
    // An empty serial leaves just the hyphen in front, so dumps of different drones could end up
    // with the same name; the manager imports nothing until the serial is known.
    EXPECT_EQ(OpenFinder::getName(QString(), QStringLiteral("CRD_0001.LOG")), QStringLiteral("-CRD_0001"));
}

TEST(CrashVaultFinderTest, FindsMatchingFilesOnlyInNameOrderAndLeavesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    // Written before CRD_0001, so the expected order cannot come from the order of creation.
    writeFile(folder.filePath("CRD_0002.LOG"), "two");
    // The two escaped bytes are "ü" in UTF-8; the signal must carry the decoded character.
    writeFile(folder.filePath("CRD_0001.LOG"), "one \xc3\xbc");
    writeFile(folder.filePath("notes.txt"), "notes");
    writeFile(folder.filePath("CRD_0003.TXT"), "no");
    // A folder whose name matches the pattern must not be listed as a dump.
    ASSERT_TRUE(folder.mkdir("CRD_0004.LOG"));

    EXPECT_EQ(OpenFinder::findCrashDumps(dir.path()),
              (QStringList{folder.absoluteFilePath("CRD_0001.LOG"), folder.absoluteFilePath("CRD_0002.LOG")}));
    EXPECT_TRUE(OpenFinder::findCrashDumps(folder.filePath("missing")).isEmpty());

    CrashVaultFinder finder;
    QSignalSpy found(&finder, &CrashVaultFinder::crashDumpFound);
    finder.getCrashDumps(QStringLiteral("AB123"), dir.path());
    // The signals are emitted within getCrashDumps, so they are counted without running an event
    // loop.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (QList<QVariant>{"AB123-CRD_0001", QString::fromUtf8("one \xc3\xbc"),
                                         folder.absoluteFilePath("CRD_0001.LOG")}));
    EXPECT_EQ(found[1], (QList<QVariant>{"AB123-CRD_0002", "two", folder.absoluteFilePath("CRD_0002.LOG")}));
    // The finder deletes nothing: the store decides.
    EXPECT_TRUE(folder.exists("CRD_0001.LOG"));
    EXPECT_TRUE(folder.exists("CRD_0002.LOG"));

    EXPECT_TRUE(CrashVaultFinder::removeCrashDump(folder.filePath("CRD_0001.LOG")));
    EXPECT_FALSE(folder.exists("CRD_0001.LOG"));
    LogCapture log;
    // A missing file counts as deleted, so a repeated removal succeeds and logs no warning.
    EXPECT_TRUE(CrashVaultFinder::removeCrashDump(folder.filePath("CRD_0001.LOG"))) << "gone already";
    EXPECT_TRUE(log.find(QtWarningMsg, QStringLiteral("Could not delete crash dump:")).isEmpty());
    // Something that does not go (tests may run as root: a folder in its place).
    ASSERT_TRUE(folder.mkdir("CRD_0001.LOG"));
    EXPECT_FALSE(CrashVaultFinder::removeCrashDump(folder.filePath("CRD_0001.LOG")));
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Could not delete crash dump:")).size(), 1);
}

TEST(CrashVaultFinderTest, AnUnreadableFileIsSkippedWithAWarning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    // Tests run as root, so permissions cannot make a file unreadable: a
    // dangling link (not listed as a file) and a link to /proc/self/mem
    // (listed, opens, fails on reading) stand in.
    writeFile(folder.filePath("CRD_0001.LOG"), "one");
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), folder.filePath("CRD_0000.LOG")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), folder.filePath("CRD_0002.LOG")));
    // Larger than a dump ever is: not read whole into memory (sparse, it
    // costs no disk).
    {
        QFile huge(folder.filePath("CRD_0003.LOG"));
        // One byte over the limit is the smallest size that must be refused.
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(CrashVaultFinder::MaxDumpBytes + 1));
    }

    EXPECT_EQ(OpenFinder::readCrashDump(folder.filePath("CRD_0000.LOG")), QString());
    CrashVaultFinder finder;
    QSignalSpy found(&finder, &CrashVaultFinder::crashDumpFound);
    LogCapture log;
    finder.getCrashDumps(QStringLiteral("S"), dir.path());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toString(), QStringLiteral("S-CRD_0001"));
    // The two warnings belong to CRD_0002 and CRD_0003. The dangling CRD_0000 is not listed, and
    // its direct read above came before the log capture began.
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Could not read crash dump, left on the drone:")).size(), 2);
    EXPECT_TRUE(QFileInfo(folder.filePath("CRD_0002.LOG")).isSymLink());
    EXPECT_EQ(QFileInfo(folder.filePath("CRD_0003.LOG")).size(), CrashVaultFinder::MaxDumpBytes + 1);
}

} // namespace
