/*
 * Checks the file-name, folder, size and path helpers of FilesUtils and the version-text helpers
 * of Versioning. Most tests walk a table of inputs and expected answers and attach the input or
 * case name to a failure, so a new rule is usually one more row. Tests that need files build them
 * in a temporary folder of their own, so no state passes between tests and they can run in any
 * order.
 */
#include <coretools/FilesUtils.h>
#include <coretools/Versioning.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using korv::FilesUtils;
using korv::Versioning;

// An accepted name comes back unchanged and a refused one comes back empty. Two dots in a row are
// refused anywhere, even in "a..b", where they are not a path step; single dots, a leading dot and
// non-ASCII letters pass.
TEST(FilesUtils, ValidateNameRefusesWhatCouldLeaveTheFolder)
{
    struct Case
    {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {"12-Flight 3-4500.jpg", true},
        {"report.p4d", true},
        {".hidden", true},
        {"a.b.c", true},
        {QString::fromUtf8("vol été ✈.png"), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../up.jpg", false},
        {"a..b", false},
        {"dir/file.jpg", false},
        {"/absolute", false},
        {"dir\\file.jpg", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {QString("nul") + QChar(0) + "x", false},
        {QString("del") + QChar(0x7f), false},
    };
    for (const Case& c : cases) {
        const QString answer = FilesUtils::validateName(c.name);
        if (c.accepted)
            EXPECT_EQ(answer, c.name) << qPrintable(c.name);
        else
            EXPECT_TRUE(answer.isEmpty()) << qPrintable(c.name);
    }
}

// A name made a file name keeps what it can: only what a file name cannot
// hold here or on a Windows disk is replaced, and the answer passes
// validateName.
TEST(FilesUtils, SafeFileNameReplacesOnlyWhatAFileNameCannotHold)
{
    struct Case
    {
        QString name;
        QString safe;
    };
    // Each bad character becomes one underscore, so the length stays the same. In "../../up" the
    // first dot goes because it leads, the second and fourth because they follow a dot, and both
    // slashes go too; the third dot stays, giving "___.__up". Dots and spaces at the end are
    // replaced as well. Windows device names match in either case and only as the whole stem, with
    // the underscore put before the suffix: "nul.txt" becomes "nul_.txt", while "CONSOLE" stays.
    const Case cases[] = {
        {"POI 5", "POI 5"},
        {QString::fromUtf8("Fissure été ✈"), QString::fromUtf8("Fissure été ✈")},
        {"Crack/north?", "Crack_north_"},
        {"a\\b:c*d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there\nnext", "tab_here_next"},
        {QString("del") + QChar(0x7f), "del_"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"../../up", "___.__up"},
        {"a..b", "a._b"},
        {"v1.2", "v1.2"},
        {"ends. ", "ends__"},
        {"CON", "CON_"},
        {"nul.txt", "nul_.txt"},
        {"com1", "com1_"},
        {"CONSOLE", "CONSOLE"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString safe = FilesUtils::safeFileName(c.name);
        EXPECT_EQ(safe, c.safe) << qPrintable(c.name);
        if (!safe.isEmpty()) {
            // Ties the two functions together: a character that validateName starts to refuse must
            // also be replaced by safeFileName.
            EXPECT_EQ(FilesUtils::validateName(safe), safe) << qPrintable(c.name);
        }
    }
    // A long name is cut at a whole character within the limit.
    const QString plane1 = QString::fromUcs4(U"\U0001F681");
    // The limit counts UTF-8 bytes. The symbol takes 4 of them, so 199 + 4 = 203 is too long and
    // the whole symbol is dropped with the tail, not split in its surrogate pair.
    const QString longName = QString(199, QLatin1Char('x')) + plane1 + QStringLiteral("tail");
    const QString cut = FilesUtils::safeFileName(longName);
    EXPECT_EQ(cut, QString(199, QLatin1Char('x')));
    // At 150 + 4 = 154 bytes the same symbol fits and must be kept.
    EXPECT_EQ(FilesUtils::safeFileName(QString(150, QLatin1Char('x')) + plane1), QString(150, QLatin1Char('x')) + plane1);
    // Each of these letters takes 2 bytes, 600 in all, so a limit that counted characters would
    // let too much through.
    EXPECT_LE(FilesUtils::safeFileName(QString(300, QChar(0xe9))).toUtf8().size(), FilesUtils::MaxSafeNameBytes);
}

TEST(FilesUtils, EnsureFolderMakesParentsAndFailsBelowAFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString nested = root.filePath("a/b/c");
    EXPECT_TRUE(FilesUtils::ensureFolder(QDir(nested)));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    // Already there.
    EXPECT_TRUE(FilesUtils::ensureFolder(QDir(nested)));

    QFile file(root.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString why;
    // The nearest existing parent is a plain file, so nothing may be made below it and the reason
    // must be ENOTDIR.
    EXPECT_FALSE(FilesUtils::ensureFolder(QDir(root.filePath("plain/below/deeper")), &why));
    EXPECT_EQ(why, qt_error_string(ENOTDIR));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("plain/below")));
    // The path names the file itself.
    why.clear();
    // A bare mkdir would report EEXIST here; the caller is to learn that the path is not a folder.
    EXPECT_FALSE(FilesUtils::ensureFolder(QDir(root.filePath("plain")), &why));
    EXPECT_EQ(why, qt_error_string(ENOTDIR));
    EXPECT_TRUE(QFileInfo(root.filePath("plain")).isFile());
    // Success leaves the reason string untouched, so callers must go by the returned bool and not
    // by whether the string is empty.
    why = QStringLiteral("unchanged");
    EXPECT_TRUE(FilesUtils::ensureFolder(QDir(nested), &why));
    EXPECT_EQ(why, QStringLiteral("unchanged"));
}

TEST(Versioning, ValidVersionStrings)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // Only groups of digits joined by single dots pass: no empty group, sign, space or letter.
    // Leading zeros are allowed.
    const Case cases[] = {
        {"1.2.0", true}, {"1", true}, {"10.0.22621", true}, {"01.2", true},
        {"", false}, {"1..2", false}, {"v1", false}, {"1.2-rc", false}, {"../1", false},
        {".1", false}, {"1.", false}, {" 1.2", false}, {"1.2 ", false}, {"1/2", false}, {"1.2.x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Versioning::isValidVersionString(c.text), c.valid) << c.text;
}

TEST(Versioning, VersionNames)
{
    struct Case
    {
        QString text;
        bool name;
    };
    // Looser than isValidVersionString: ASCII letters, digits, dots and hyphens in any order, and
    // even an empty text. Separators, colons and double dots are refused, so a name cannot act as
    // a path.
    const Case cases[] = {
        {"2.0.0-rc1", true}, {"1.2", true}, {"beta", true}, {"", true}, {"-", true}, {"A.b-9", true},
        {"../x", false}, {"a/b", false}, {"..", false}, {"1..2", false}, {"a\\b", false}, {"2.0 rc", false},
        {"2.0_rc", false}, {QString::fromUtf8("2.0\u00e9"), false}, {"2.0\n", false}, {"C:x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Versioning::isVersionName(c.text), c.name) << c.text.toStdString();
}

TEST(Versioning, ParseVersion)
{
    EXPECT_EQ(Versioning::parseVersion("1.4.0"), QVersionNumber(1, 4, 0));
    EXPECT_EQ(Versioning::parseVersion("1.4.0").segmentCount(), 3);
    EXPECT_TRUE(Versioning::parseVersion("1.3.9") < QVersionNumber(1, 4, 0));
    EXPECT_EQ(Versioning::parseVersion("2"), QVersionNumber(2));
    // Parsing keeps the leading numeric part and ignores the rest, so it does not validate; "v1"
    // has no such part and gives a null version.
    EXPECT_EQ(Versioning::parseVersion("1.2-rc"), QVersionNumber(1, 2));
    EXPECT_TRUE(Versioning::parseVersion("v1").isNull());
    EXPECT_TRUE(Versioning::parseVersion("").isNull());
    // The second number does not fit an int; the whole version becomes null instead of being cut
    // to 1.
    EXPECT_TRUE(Versioning::parseVersion("1.99999999999").isNull());
}

// Files count their bytes, folders the files below them; links, missing
// and empty paths count nothing.
TEST(FilesUtils, SizeOfAFileList)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // The file is closed when the lambda returns, so its bytes are on disk before any size is
    // read.
    auto write = [&](const QString& name, int bytes) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(bytes, 'x')), bytes);
    };
    ASSERT_TRUE(root.mkpath("folder/inner"));
    write("a.bin", 10);
    write("folder/b.bin", 20);
    write("folder/inner/c.bin", 30);
    write("folder/.hidden", 5);
    ASSERT_TRUE(QFile::link(root.filePath("a.bin"), root.filePath("link.bin")));
    // Lies inside a counted folder, so following it would add 10 bytes to the "folder" and "mixed"
    // cases.
    ASSERT_TRUE(QFile::link(root.filePath("a.bin"), root.filePath("folder/inner/link.bin")));

    struct Case
    {
        const char* name;
        QStringList paths;
        qint64 size;
    };
    // "folder" is 20 + 30 + 5 = 55, with the hidden file counted. "mixed" is 10 + 30 + 0 = 40. A
    // path listed twice counts twice, so callers must remove duplicates themselves.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one file", {root.filePath("a.bin")}, 10},
        {"folder with its sub-folders", {root.filePath("folder")}, 55},
        {"file twice", {root.filePath("a.bin"), root.filePath("a.bin")}, 20},
        {"missing and empty", {root.filePath("gone.bin"), QString()}, 0},
        {"link", {root.filePath("link.bin")}, 0},
        {"mixed", {root.filePath("a.bin"), root.filePath("folder/inner"), root.filePath("gone")}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilesUtils::size(c.paths), c.size);
    }
}

TEST(FilesUtils, MakeUniqueNumbersBeforeTheSuffix)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath("vio") && d.mkpath("vio_1"));
    for (const char* name : {"report.docx", ".config", "taken_1.txt", "full", "full_1", "full_2"}) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An exists() check that follows links reports this name as free, so the link itself has to be
    // looked at.
    ASSERT_TRUE(QFile::link(d.filePath("nowhere"), d.filePath("dangling")));
    struct Case
    {
        QString name;
        int limit;
        QString expected; // empty: no free path
    };
    // The limit is the highest number tried: with full, full_1 and full_2 taken, 2 gives no path
    // and 3 gives "full_3". Folders take names as files do. The dot that starts ".config" does not
    // begin a suffix, so the number goes at the end. "taken.txt" is free itself, and the existing
    // "taken_1.txt" does not matter.
    const Case cases[] = {
        {"free", 5, "free"},
        {"vio", 100000, "vio_2"},
        {"report.docx", 3, "report_1.docx"},
        {".config", 3, ".config_1"},
        {"taken.txt", 3, "taken.txt"},
        {"dangling", 3, "dangling_1"},
        {"full", 2, ""},
        {"full", 3, "full_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString answer = FilesUtils::makeUnique(d.filePath(c.name), c.limit);
        EXPECT_EQ(answer, c.expected.isEmpty() ? QString() : d.filePath(c.expected));
    }
    EXPECT_TRUE(FilesUtils::makeUnique(QString(), 10).isEmpty());
}

TEST(FilesUtils, FindExistingAncestorDirWalksUpToAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath("flight/frames"));
    QFile file(d.filePath("flight/flight.ekvo"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(d.filePath("flight/frames"), d.filePath("linked")));
    struct Case
    {
        QString path;
        QString expected;
    };
    // The path is cleaned as text first, so "missing/.." drops out although that folder does not
    // exist. A file is never the answer, only the folder above it. A link to a folder counts as a
    // folder and is returned under its own name, not its target's.
    const Case cases[] = {
        {"flight/frames", "flight/frames"},
        {"flight/frames/", "flight/frames"},
        {"flight/./missing/../frames", "flight/frames"},
        {"flight/missing/deeper/", "flight"},
        {"flight/flight.ekvo", "flight"},
        {"flight/flight.ekvo/below", "flight"},
        {"linked", "linked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(FilesUtils::findExistingAncestorDir(d.path() + "/" + c.path), d.filePath(c.expected));
    }
    // With nothing of the path in place the walk stops at the root, while an empty path has no
    // ancestor at all.
    EXPECT_EQ(FilesUtils::findExistingAncestorDir("/veldra-no-such-folder-7f3a/a/b"), "/");
    EXPECT_TRUE(FilesUtils::findExistingAncestorDir(QString()).isEmpty());
}
