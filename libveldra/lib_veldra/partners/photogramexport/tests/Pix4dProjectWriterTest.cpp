/*
 * Checks project writing and template copying on real files in a temporary folder that each test
 * gets afresh. Projects are judged from outside the process: xmllint checks that they are well
 * formed, a Python script reads back the template name and the images, and byte comparisons pin
 * the exact layout. The external programs go through one helper that turns exit code and output
 * into a value to compare. The copy tests pair copyTemplates with abortCopyTemplates, because what
 * an abort removes depends on the copies made earlier in the same process. The last test measures
 * memory instead of content.
 */
#include <photogramexport/Pix4dProjectWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <veldratest/ProcessMemory.h>

#include <gtest/gtest.h>

#include <iostream>

using korv::Pix4dProjectWriter;

namespace {

// Result of one external program. The code stays -1 unless the program ended normally in time, so
// a failed start, a crash or a timeout cannot pass for exit code 0 or 1.
struct Outcome
{
    int code = -1;
    QString output;
};

Outcome run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // With stderr folded into stdout, an empty output means that the program complained on neither
    // stream, which passesXmllint relies on.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome result;
    // waitForFinished is false when the program did not start or still runs after 30 seconds. The
    // exit code has a meaning only after a normal exit, so a crash is ruled out before it is read.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        result.code = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

::testing::AssertionResult passesXmllint(const QString& path)
{
    // A missing tool fails the check rather than skipping it, so a machine without xmllint does
    // not report projects as well formed.
    if (QByteArray(PHOTOGRAMEXPORT_XMLLINT).isEmpty())
        return ::testing::AssertionFailure() << "xmllint not found (install libxml2-utils)";
    const Outcome lint = run(PHOTOGRAMEXPORT_XMLLINT, {"--noout", path});
    // A message printed beside exit code 0 counts as a failure too.
    if (lint.code == 0 && lint.output.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint " << lint.code << ": " << qPrintable(lint.output);
}

/// What Python's XML parser reads of a project: the template name, then for
/// each image its "path" followed by the names of all its attributes.
QStringList projectByPython(const QString& project)
{
    // The asserts end Python with a non-zero code unless the root is "pix4dmapper" and its
    // children are exactly "options", then "inputs". An image with no attribute but its path gives
    // "path" as the second item; any further attribute would lengthen that text and break the
    // comparison.
    const Outcome python = run(PHOTOGRAMEXPORT_PYTHON,
                           {"-c",
                            "import json, sys, xml.etree.ElementTree as ET\n"
                            "root = ET.parse(sys.argv[1]).getroot()\n"
                            "assert root.tag == 'pix4dmapper', root.tag\n"
                            "assert [e.tag for e in root] == ['options', 'inputs']\n"
                            "out = [root.find('./options/loadTemplate').text]\n"
                            "for image in root.findall('./inputs/images/image'):\n"
                            "    out += [image.get('path'), ','.join(sorted(image.keys()))]\n"
                            "print(json.dumps(out))\n",
                            project});
    QStringList answer;
    // Text that is not a JSON array, such as a traceback, parses to an empty array. A good run has
    // at least the template name, so an empty array means failure, and the marker returned then
    // makes the caller's comparison fail and show Python's output.
    const QJsonArray items = QJsonDocument::fromJson(python.output.toUtf8()).array();
    if (python.code != 0 || items.isEmpty())
        return {"<python failed>", python.output};
    for (const QJsonValue& item : items)
        answer << item.toString();
    return answer;
}

// Answers a marker instead of empty bytes when the file cannot be opened, so a missing file is not
// mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns void because gtest's ASSERT macros leave the function with a plain return. A failure is
// recorded and ends this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Makes the protected writeXmlFile callable from a test. The base's deleted constructor does not
// matter, since the static method is called on the class and no object is made.
class Writer : public Pix4dProjectWriter
{
public:
    using Pix4dProjectWriter::writeXmlFile;
};

/// Collects the warnings logged while it lives.
class Warnings
{
public:
    // Qt's message handler is one plain function for the whole process, so the texts are kept in a
    // static list, emptied here for each new instance. Two instances alive at once would share
    // that list.
    Warnings()
    {
        collected.clear();
        previous = qInstallMessageHandler(&Warnings::handle);
    }
    // Puts back the handler found at construction, so later messages go where they went before.
    ~Warnings() { qInstallMessageHandler(previous); }
    QStringList texts() const { return collected; }

private:
    // Messages of other types are dropped while the object lives, as nothing is passed on to the
    // previous handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            collected << message;
    }
    static inline QStringList collected;
    QtMessageHandler previous = nullptr;
};

// The nine owner, group and other bits. Qt can also report separate bits for the current user;
// masking with this set drops them, so a result can be compared exactly with owner flags.
const QFileDevice::Permissions everyPermission =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

QFileDevice::Permissions permissionsOf(const QString& path)
{
    return QFileInfo(path).permissions() & everyPermission;
}

// Spelled out rather than built from the writer's constants, so a change of the template names or
// the extension makes the tests fail.
const QString fastFile = "Tarvo2 Fast.tmpl";
const QString robustFile = "Tarvo2 Robust.tmpl";

// The folder is removed together with the fixture. If it could not be created, the assertion in
// SetUp keeps the test body from running.
class Pix4dProject : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QTemporaryDir root;
};

} // namespace

TEST_F(Pix4dProject, NamesTheTemplateAndListsTheImagesInOrder)
{
    struct Case
    {
        // An int rather than the enum, so that 2, which the enum does not list, can be tried and
        // must select Robust. The enum's fixed int type makes that cast well defined.
        int templateValue;
        QStringList images;
        QString templateName;
    };
    // The third row has characters that XML must escape, a non-ASCII letter, and paths out of
    // alphabetical order, so a writer that sorted or altered them would fail. The last row has no
    // image at all.
    const Case cases[] = {
        {0, {"C:\\export\\frame_0002.jpg", "frames/frame_0001.jpg"}, "Tarvo2 Fast"},
        {1, {"frame_0001.jpg"}, "Tarvo2 Robust"},
        {2, {"R&D <flight> \"7\" été.jpg", "/abs/b.jpg", "rel/a.jpg"}, "Tarvo2 Robust"},
        {0, {}, "Tarvo2 Fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateValue);
        const QString project = root.filePath("project.p4d");
        ASSERT_TRUE(Pix4dProjectWriter::writeProject(
            c.images, project, Pix4dProjectWriter::ProjectTemplate(c.templateValue)));
        EXPECT_TRUE(passesXmllint(project));
        // For the second row this becomes "Tarvo2 Robust", "frame_0001.jpg", "path".
        QStringList expected{c.templateName};
        for (const QString& image : c.images)
            expected << image << "path";
        EXPECT_EQ(projectByPython(project), expected);
    }
}

TEST_F(Pix4dProject, WritesTheDocumentIndentedByFour)
{
    const QString project = root.filePath("two.p4d");
    ASSERT_TRUE(Pix4dProjectWriter::writeProject({"frames/b.jpg", "frames/a.jpg"}, project, Pix4dProjectWriter::Fast));
    // The XML parsers used in the other tests accept any indentation, so the declaration, the four
    // spaces a level and the final newline are pinned by comparing bytes. Listing b before a shows
    // that the images are not sorted.
    EXPECT_EQ(readFile(project).toStdString(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<pix4dmapper>\n"
              "    <options>\n"
              "        <loadTemplate>Tarvo2 Fast</loadTemplate>\n"
              "    </options>\n"
              "    <inputs>\n"
              "        <images>\n"
              "            <image path=\"frames/b.jpg\"/>\n"
              "            <image path=\"frames/a.jpg\"/>\n"
              "        </images>\n"
              "    </inputs>\n"
              "</pix4dmapper>\n");

    // No image: "images" is there, empty.
    const QString empty = root.filePath("empty.p4d");
    ASSERT_TRUE(Pix4dProjectWriter::writeProject({}, empty, Pix4dProjectWriter::Robust));
    EXPECT_TRUE(readFile(empty).contains("    <inputs>\n        <images/>\n    </inputs>\n"));
}

TEST_F(Pix4dProject, ReplacesAnEarlierProjectWhole)
{
    const QString project = root.filePath("project.p4d");
    // The first project is longer than the second, so any rest of it left behind the new end would
    // make the XML malformed.
    ASSERT_TRUE(Pix4dProjectWriter::writeProject({"a.jpg", "b.jpg", "c.jpg"}, project, Pix4dProjectWriter::Fast));
    ASSERT_TRUE(Pix4dProjectWriter::writeProject({"z.jpg"}, project, Pix4dProjectWriter::Robust));
    EXPECT_TRUE(passesXmllint(project));
    EXPECT_EQ(projectByPython(project), QStringList({"Tarvo2 Robust", "z.jpg", "path"}));
}

TEST_F(Pix4dProject, UnwritablePathFailsWithAWarningAndWritesNothing)
{
    ASSERT_TRUE(QDir(root.path()).mkdir("folder"));
    // Two ways to be unwritable: the parent folder does not exist, or the target path is itself a
    // folder.
    const QString paths[] = {root.filePath("missing/project.p4d"), root.filePath("folder")};
    for (const QString& path : paths) {
        SCOPED_TRACE(qPrintable(path));
        // Created inside the loop, so the single warning counted below belongs to the current
        // path.
        Warnings warnings;
        EXPECT_FALSE(Pix4dProjectWriter::writeProject({"a.jpg"}, path, Pix4dProjectWriter::Fast));
        ASSERT_EQ(warnings.texts().size(), 1);
        EXPECT_TRUE(warnings.texts().first().startsWith("Cannot write file")) << qPrintable(warnings.texts().first());
    }
    // A failed write must neither create the missing parent folder nor put anything into the
    // folder that stands at the target path.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("missing")));
    EXPECT_TRUE(QDir(root.filePath("folder")).isEmpty());

    QDomDocument document;
    document.appendChild(document.createElement("root"));
    EXPECT_FALSE(Writer::writeXmlFile(root.filePath("missing/x.xml"), document));
    EXPECT_TRUE(Writer::writeXmlFile(root.filePath("x.xml"), document));
    // writeXmlFile adds no XML declaration of its own: a document without one comes out as its
    // root element and a newline.
    EXPECT_EQ(readFile(root.filePath("x.xml")), QByteArray("<root/>\n"));
}

TEST_F(Pix4dProject, CopiedTemplatesAreValidOwnerWritableAndHoldTheSettings)
{
    const QDir folder(root.path());
    ASSERT_TRUE(Pix4dProjectWriter::copyTemplates(folder));

    const QString fast = folder.filePath(fastFile);
    const QString robust = folder.filePath(robustFile);
    for (const QString& path : {fast, robust}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(passesXmllint(path));
        // Files in Qt resources are read-only, so a copy that merely kept their permissions would
        // not be writable. The exact comparison also rules out access for group and others.
        EXPECT_EQ(permissionsOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The copy is the resource, which is the file in the source tree.
        EXPECT_EQ(readFile(path), readFile(QStringLiteral(PHOTOGRAMEXPORT_TEMPLATES_DIR "/") + QFileInfo(path).fileName()));
    }
    // The script tells the templates apart by position: fast first, robust second.
    const Outcome check = run(PHOTOGRAMEXPORT_PYTHON, {PHOTOGRAMEXPORT_CHECK_TEMPLATES, fast, robust});
    EXPECT_EQ(check.code, 0) << qPrintable(check.output);
    // The check tells the two apart: swapped, they fail.
    EXPECT_EQ(run(PHOTOGRAMEXPORT_PYTHON, {PHOTOGRAMEXPORT_CHECK_TEMPLATES, robust, fast}).code, 1);

    // The false says nothing about success here; the two files being gone does.
    EXPECT_FALSE(Pix4dProjectWriter::abortCopyTemplates(folder));
    EXPECT_FALSE(QFileInfo::exists(fast));
    EXPECT_FALSE(QFileInfo::exists(robust));
}

TEST_F(Pix4dProject, UsersOwnTemplateIsNeitherChangedNorRemoved)
{
    const QDir folder(root.path());
    const QString fast = folder.filePath(fastFile);
    const QString robust = folder.filePath(robustFile);
    writeFile(fast, "my own fast settings");
    // Read-only for all three classes, which differs from the owner-only read and write that a
    // copy gets, so a touched mode would show.
    const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(fast, mine));

    EXPECT_FALSE(Pix4dProjectWriter::copyTemplates(folder));

    // The robust template is copied as usual; the user's file stays as it was.
    EXPECT_TRUE(passesXmllint(robust));
    EXPECT_EQ(permissionsOf(robust), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(fast), QByteArray("my own fast settings"));
    EXPECT_EQ(permissionsOf(fast), mine);

    // The abort must pass over the fast file: its copy was refused, so it was not remembered.
    EXPECT_FALSE(Pix4dProjectWriter::abortCopyTemplates(folder));
    EXPECT_FALSE(QFileInfo::exists(robust));
    EXPECT_EQ(readFile(fast), QByteArray("my own fast settings"));
}

TEST_F(Pix4dProject, AbortRemovesOnlyTheCopiesMadeInThatFolder)
{
    ASSERT_TRUE(QDir(root.path()).mkdir("a"));
    ASSERT_TRUE(QDir(root.path()).mkdir("b"));
    const QDir a(root.filePath("a"));
    const QDir b(root.filePath("b"));
    ASSERT_TRUE(Pix4dProjectWriter::copyTemplates(a));
    // Files of the same names that this process did not copy.
    writeFile(b.filePath(fastFile), "fast from elsewhere");
    writeFile(b.filePath(robustFile), "robust from elsewhere");

    // Folder b holds the right names but received no copy, so going by file name alone would
    // delete its files.
    EXPECT_FALSE(Pix4dProjectWriter::abortCopyTemplates(b));
    EXPECT_EQ(readFile(b.filePath(fastFile)), QByteArray("fast from elsewhere"));
    EXPECT_EQ(readFile(b.filePath(robustFile)), QByteArray("robust from elsewhere"));
    // The abort in b must leave the copies in a both on disk and remembered, since the abort of a
    // below still has to remove them.
    EXPECT_TRUE(QFileInfo::exists(a.filePath(fastFile)));

    EXPECT_FALSE(Pix4dProjectWriter::abortCopyTemplates(a));
    EXPECT_FALSE(QFileInfo::exists(a.filePath(fastFile)));
    EXPECT_FALSE(QFileInfo::exists(a.filePath(robustFile)));

    // Once removed, a file put there later under that name is not ours.
    writeFile(a.filePath(fastFile), "new");
    // The earlier abort must have dropped its record along with the file, otherwise this one would
    // delete the new file.
    EXPECT_FALSE(Pix4dProjectWriter::abortCopyTemplates(a));
    EXPECT_EQ(readFile(a.filePath(fastFile)), QByteArray("new"));
}

// The project goes to its file an image at a time: writing it takes no
// more memory for many images than for a few, beyond the list it is given.
TEST_F(Pix4dProject, APeakThatDoesNotGrowWithTheImages)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's quarantine holds what is freed";
    const int counts[] = {2000, 20000};
    qint64 peaks[2] = {};
    qint64 sizes[2] = {};
    for (int run = 0; run < 2; ++run) {
        // Filled before the measurement starts, so the list's own memory is not counted as added
        // by the writer.
        QStringList images;
        for (int i = 0; i < counts[run]; ++i)
            images.append(QStringLiteral("/home/pilot/Flights/Inspection 7/frames/3-Flight-%1.jpg").arg(i * 200));
        const QString project = root.filePath(QStringLiteral("project-%1.p4d").arg(run));
        // Gives freed heap pages back to the system. Pages left from the earlier run could
        // otherwise serve the writer's allocations and hide them from the peak.
        malloc_trim(0);
        peaks[run] = veldratest::peakAddedBy(
            [&] { EXPECT_TRUE(Pix4dProjectWriter::writeProject(images, project, Pix4dProjectWriter::Fast)); });
        sizes[run] = QFileInfo(project).size();
    }
    // A negative value is no measurement, so there is nothing to compare.
    if (peaks[0] < 0 || peaks[1] < 0)
        GTEST_SKIP() << "this system does not let a process start a new peak of its memory";
    std::cout << "Projects of " << counts[0] << " and of " << counts[1] << " images (" << sizes[0] / 1048576.0
              << " and " << sizes[1] / 1048576.0 << " MiB): peak +" << peaks[0] / 1048576.0 << " MiB and +"
              << peaks[1] / 1048576.0 << " MiB" << std::endl;
    // Costs common to both runs cancel out in the subtraction. An image line here takes about 89
    // bytes, so the 18000 extra images add about 1.6 million bytes to the file; a writer that held
    // the whole text in memory would grow by at least that much and fail.
    EXPECT_LT(peaks[1] - peaks[0], sizes[1] - sizes[0]);
}
