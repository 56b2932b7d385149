// What a delete or an export killed before it ended leaves in a folder, laid
// down here file for file under the names the program gives them, and what
// the next start, delete or export into that folder makes of it: the files
// a delete moved aside are back, an export's partial files gone and the
// user's files it kept aside back under their names; nothing else touched.
#include <coretools/FileRemoval.h>
#include <coretools/Leftovers.h>
#include <coretools/StagedFiles.h>
#include <coretools/WholeFileWriter.h>

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using coretoolstest::readFile;
using coretoolstest::stateOf;
using coretoolstest::writeFile;
using korv::StagedFiles;

namespace {

using Files = QMap<QString, QByteArray>;

/// The regular files directly in the folder, hidden ones too, with their bytes.
Files filesIn(const QString& folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        files.insert(name, readFile(dir.filePath(name)));
    return files;
}

int infoLines(const veldratest::LogCapture& log, const char* start)
{
    return int(log.find(QtInfoMsg, QString::fromLatin1(start)).size());
}

// ---- A delete killed before it ended ---------------------------------------

/// A delete killed while it moved the flight's files aside, or while it
/// deleted them: some files are still in place, some in its hidden folder,
/// and the place of one may have been taken meanwhile.
struct KilledDelete
{
    const char* name;
    Files inPlace;
    Files aside;
    /// What the folder holds afterwards, outside the hidden folder.
    Files after;
    /// What stays in the hidden folder (nothing: the folder is gone).
    Files staysAside;
};

class AKilledDelete : public ::testing::TestWithParam<KilledDelete>
{
protected:
    /// Lays down the leftovers in a hidden folder made as a delete makes it.
    QString layDown()
    {
        for (auto file = GetParam().inPlace.cbegin(); file != GetParam().inPlace.cend(); ++file)
            writeFile(m_dir.filePath(file.key()), file.value());
        QByteArray hidden = QFile::encodeName(m_dir.filePath(QStringLiteral(".removing-XXXXXX")));
        EXPECT_NE(::mkdtemp(hidden.data()), nullptr);
        for (auto file = GetParam().aside.cbegin(); file != GetParam().aside.cend(); ++file)
            writeFile(QFile::decodeName(hidden) + QLatin1Char('/') + file.key(), file.value());
        return QFile::decodeName(hidden);
    }

    void expectTidied(const QString& hidden)
    {
        Files outside = filesIn(m_dir.path());
        EXPECT_EQ(outside, GetParam().after);
        if (GetParam().staysAside.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(hidden)) << "the hidden folder is left";
        else
            EXPECT_EQ(filesIn(hidden), GetParam().staysAside);
    }

    QTemporaryDir m_dir;
};

// The next start puts back what the delete moved aside, says so once, and
// never writes over what took a file's place meanwhile.
TEST_P(AKilledDelete, IsPutBack)
{
    const QString hidden = layDown();
    const veldratest::LogCapture log;
    EXPECT_EQ(korv::FileRemoval::putBackInterrupted(m_dir.path()),
              GetParam().aside.size() - GetParam().staysAside.size());
    expectTidied(hidden);
    EXPECT_EQ(infoLines(log, "Put back"), GetParam().staysAside.size() == GetParam().aside.size() ? 0 : 1);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Files that an interrupted delete")).size(),
              GetParam().staysAside.isEmpty() ? 0 : 1);
    // Done once: a second look finds nothing more.
    EXPECT_EQ(korv::FileRemoval::putBackInterrupted(m_dir.path()), 0);
}

// The next delete in that folder puts them back first, before it deletes
// what it is given (here a file that was not among them).
TEST_P(AKilledDelete, IsPutBackByTheNextDeleteThere)
{
    const QString hidden = layDown();
    writeFile(m_dir.filePath(QStringLiteral("other.txt")), "other");
    const korv::FileRemoval::Removal removal =
        korv::FileRemoval::removeNamed({m_dir.filePath(QStringLiteral("other.txt"))});
    EXPECT_TRUE(removal.removed);
    expectTidied(hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, AKilledDelete,
    ::testing::Values(
        KilledDelete{"WhileMoving", {{"b.log", "b"}}, {{"a.mp4", "a"}}, {{"a.mp4", "a"}, {"b.log", "b"}}, {}},
        KilledDelete{"WhileDeleting", {}, {{"c.jpg", "c"}}, {{"c.jpg", "c"}}, {}},
        KilledDelete{"WithAPlaceTakenMeanwhile",
                     {{"a.mp4", "new"}},
                     {{"a.mp4", "old"}, {"d.txt", "d"}},
                     {{"a.mp4", "new"}, {"d.txt", "d"}},
                     {{"a.mp4", "old"}}}),
    [](const ::testing::TestParamInfo<KilledDelete>& info) { return info.param.name; });

// Deleting a file that the killed delete had moved aside: it is put back,
// then deleted, and nothing hidden is left.
TEST(AKilledDeleteOfTheSameFile, IsFinishedByTheNextDelete)
{
    QTemporaryDir dir;
    QByteArray hidden = QFile::encodeName(dir.filePath(QStringLiteral(".removing-XXXXXX")));
    ASSERT_NE(::mkdtemp(hidden.data()), nullptr);
    writeFile(QFile::decodeName(hidden) + QStringLiteral("/a.mp4"), "a");
    EXPECT_TRUE(korv::FileRemoval::removeNamed({dir.filePath(QStringLiteral("a.mp4"))}).removed);
    EXPECT_TRUE(stateOf(dir.path()).isEmpty()) << qPrintable(QStringList(stateOf(dir.path()).keys()).join(' '));
}

// What merely looks like a delete's hidden folder is left as it is: a name
// of another length or with other characters, a link to a folder, a file,
// a folder that holds a folder (a delete only ever moves files aside).
TEST(AFolderLikeADeletes, IsLeftAlone)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir folder(dir.path());
    for (const char* name : {".removing-Ab12C", ".removing-Ab12Cde", ".removing-Ab_12C", "removing-Ab12Cd"}) {
        ASSERT_TRUE(folder.mkdir(QString::fromLatin1(name)));
        writeFile(folder.filePath(QString::fromLatin1(name) + QStringLiteral("/x.txt")), "x");
    }
    writeFile(QDir(elsewhere.path()).filePath(QStringLiteral("y.txt")), "y");
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.filePath(QStringLiteral(".removing-Ln12Kq"))));
    writeFile(folder.filePath(QStringLiteral(".removing-Fi12Le")), "a file");
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".removing-Zz99Yy/sub")));
    writeFile(folder.filePath(QStringLiteral(".removing-Zz99Yy/z.txt")), "z");
    const auto before = stateOf(dir.path());

    const veldratest::LogCapture log;
    EXPECT_EQ(korv::FileRemoval::putBackInterrupted(dir.path()), 0);
    EXPECT_EQ(stateOf(dir.path()), before);
    EXPECT_EQ(stateOf(elsewhere.path()).size(), 1);
    EXPECT_TRUE(log.entries().isEmpty());
}

// ---- An export killed before it ended --------------------------------------

/// An export into a folder where the user's "f.jpg" may stand, killed at
/// some step: its new file (".part") being written, the user's file kept
/// aside (".kept": a second name, or moved where there are no hard links),
/// the new file put in place.
struct KilledExport
{
    const char* name;
    /// The user's file, "" for none.
    QByteArray place;
    /// The new file, written into ".part" ("" for none left).
    QByteArray staged;
    enum Kept { None, Moved, Linked, Empty } kept;
    /// What stands at the name after the kill ("" for nothing).
    QByteArray atTheName;
    /// What the name holds after the tidy, and what stays hidden.
    QByteArray after;
    bool keptStays;
};

class AKilledExport : public ::testing::TestWithParam<KilledExport>
{
protected:
    QString target() const { return m_dir.filePath(QStringLiteral("f.jpg")); }

    /// Lays down the leftovers under the names a set gives them (those of a
    /// set that staged the target and was discarded).
    void layDown()
    {
        const KilledExport& c = GetParam();
        QString staged;
        {
            StagedFiles set;
            staged = set.stage(target());
            ASSERT_FALSE(staged.isEmpty());
        }
        m_staged = staged;
        m_kept = staged.left(staged.size() - 5) + QStringLiteral(".kept");
        if (!c.place.isEmpty())
            writeFile(target(), c.place);
        if (c.kept == KilledExport::Linked)
            ASSERT_EQ(::link(QFile::encodeName(target()).constData(), QFile::encodeName(m_kept).constData()), 0);
        else if (c.kept == KilledExport::Moved)
            ASSERT_EQ(::rename(QFile::encodeName(target()).constData(), QFile::encodeName(m_kept).constData()), 0);
        else if (c.kept == KilledExport::Empty)
            writeFile(m_kept, QByteArray());
        if (!c.atTheName.isEmpty())
            writeFile(target(), c.atTheName);
        if (!c.staged.isEmpty())
            writeFile(m_staged, c.staged);
    }

    void expectTidied()
    {
        const KilledExport& c = GetParam();
        Files expected;
        if (!c.after.isEmpty())
            expected.insert(QStringLiteral("f.jpg"), c.after);
        if (c.keptStays)
            expected.insert(QFileInfo(m_kept).fileName(), c.place);
        EXPECT_EQ(filesIn(m_dir.path()), expected);
    }

    QTemporaryDir m_dir;
    QString m_staged;
    QString m_kept;
};

// The next start removes what the export wrote and puts the user's file
// back under its name, where that name is free or holds the export's own
// file; it says so once.
TEST_P(AKilledExport, IsTidied)
{
    layDown();
    const veldratest::LogCapture log;
    StagedFiles::tidyInterrupted(m_dir.path());
    expectTidied();
    EXPECT_EQ(infoLines(log, "Tidied what an interrupted export left in"), 1);
    EXPECT_EQ(log.find(QtWarningMsg, QStringLiteral("Files that an interrupted export")).size(),
              GetParam().keptStays ? 1 : 0);
}

// The next export into that folder does it before it writes a file there.
TEST_P(AKilledExport, IsTidiedByTheNextExportThere)
{
    layDown();
    StagedFiles set;
    const QString staged = set.stage(m_dir.filePath(QStringLiteral("g.jpg")));
    ASSERT_FALSE(staged.isEmpty());
    ASSERT_TRUE(korv::WholeFileWriter::writeFile(staged, "g"));
    ASSERT_TRUE(set.commit());
    Files expected{{QStringLiteral("g.jpg"), "g"}};
    if (!GetParam().after.isEmpty())
        expected.insert(QStringLiteral("f.jpg"), GetParam().after);
    if (GetParam().keptStays)
        expected.insert(QFileInfo(m_kept).fileName(), GetParam().place);
    EXPECT_EQ(filesIn(m_dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, AKilledExport,
    ::testing::Values(
        // Killed while the new file was written.
        KilledExport{"WhileWriting", "old", "ne", KilledExport::None, "", "old", false},
        KilledExport{"WhileWritingANewFile", "", "ne", KilledExport::None, "", "", false},
        // Killed with the user's file under its second name.
        KilledExport{"WithTheUsersFileLinkedAside", "old", "new", KilledExport::Linked, "", "old", false},
        // Where there are no hard links, the user's file was moved aside.
        KilledExport{"WithTheUsersFileMovedAside", "old", "new", KilledExport::Moved, "", "old", false},
        // The new file had taken the name: the user's returns over it.
        KilledExport{"AfterTheNewFileTookTheName", "old", "", KilledExport::Moved, "new", "old", false},
        // Someone put a file at the free name since: it stays, and so does
        // the user's kept file.
        KilledExport{"WithTheNameTakenMeanwhile", "old", "new", KilledExport::Moved, "someone's", "someone's", true},
        // An empty file made for the user's, which never came.
        KilledExport{"WithAnEmptyKeptFile", "old", "new", KilledExport::Empty, "", "old", false}),
    [](const ::testing::TestParamInfo<KilledExport>& info) { return info.param.name; });

// Files whose names only look like an export's, or that are no regular
// files, are left as they are.
TEST(FilesLikeAnExports, AreLeftAlone)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (const char* name : {".f.jpg.0123ABCD.part", ".f.jpg.0123abc.part", "f.jpg.0123abcd.part",
                             ".f.jpg.0123abcd.part2", ".0123abcd.kept", ".f.jpg.0123abcd.keep"})
        writeFile(folder.filePath(QString::fromLatin1(name)), "user's");
    writeFile(folder.filePath(QStringLiteral("target.jpg")), "user's");
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("target.jpg")),
                            folder.filePath(QStringLiteral(".g.jpg.0123abcd.part"))));
    ASSERT_TRUE(folder.mkdir(QStringLiteral(".h.jpg.0123abcd.part")));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("target.jpg")),
                            folder.filePath(QStringLiteral(".k.jpg.0123abcd.kept"))));
    const auto before = stateOf(dir.path());
    const veldratest::LogCapture log;
    StagedFiles::tidyInterrupted(dir.path());
    EXPECT_EQ(stateOf(dir.path()), before);
    EXPECT_TRUE(log.entries().isEmpty());
}

// An export under way beside the one that tidies keeps its files: both put
// their files in place.
TEST(AnExportUnderWay, IsLeftAloneByTheNextOne)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("x.jpg")), "old x");
    StagedFiles first;
    const QString x = first.stage(dir.filePath(QStringLiteral("x.jpg")));
    ASSERT_TRUE(korv::WholeFileWriter::writeFile(x, "x"));
    StagedFiles second;
    const QString y = second.stage(dir.filePath(QStringLiteral("y.jpg")));
    ASSERT_TRUE(korv::WholeFileWriter::writeFile(y, "y"));
    StagedFiles::tidyInterrupted(dir.path());
    ASSERT_TRUE(first.commit());
    ASSERT_TRUE(second.commit());
    EXPECT_EQ(filesIn(dir.path()), Files({{QStringLiteral("x.jpg"), "x"}, {QStringLiteral("y.jpg"), "y"}}));
}

// ---- Both, in a tree ---------------------------------------------------------

// The start looks in the folder and in every folder below it, not through
// links.
TEST(LeftoversBelowAFolder, AreTidiedAtEveryDepth)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("flight/snapshots")));
    QByteArray hidden = QFile::encodeName(root.filePath(QStringLiteral("flight/snapshots/.removing-XXXXXX")));
    ASSERT_NE(::mkdtemp(hidden.data()), nullptr);
    writeFile(QFile::decodeName(hidden) + QStringLiteral("/poi.png"), "poi");
    QString staged;
    {
        StagedFiles set;
        staged = set.stage(root.filePath(QStringLiteral("flight/frame.jpg")));
    }
    writeFile(staged, "partial");
    QByteArray away = QFile::encodeName(QDir(elsewhere.path()).filePath(QStringLiteral(".removing-XXXXXX")));
    ASSERT_NE(::mkdtemp(away.data()), nullptr);
    writeFile(QFile::decodeName(away) + QStringLiteral("/not-here.png"), "n");
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("flight/link"))));

    korv::Leftovers::tidyBelow(dir.path());
    EXPECT_EQ(filesIn(root.filePath(QStringLiteral("flight/snapshots"))), Files({{QStringLiteral("poi.png"), "poi"}}));
    EXPECT_TRUE(filesIn(root.filePath(QStringLiteral("flight"))).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(away) + QStringLiteral("/not-here.png")));
}

} // namespace
