// The HTML converter's output read back by xmllint (libxml2), as the
// licence list's XmlListModel reads it.

#include <lumerisitems/HtmlConverter.h>
#include <lumerisitems/HtmlConverterFactory.h>

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

/// What xmllint answers for an XPath expression over `file` (its final line
/// end removed); the exit code goes to `exitCode`.
QString xpath(const QString& file, const QString& expression, int* exitCode = nullptr)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral(XMLLINT_PROGRAM), {QStringLiteral("--xpath"), expression, file});
    // Also false when the program could not be started. EXPECT is used because ASSERT returns
    // without a value and so does not compile in a function that returns a QString.
    EXPECT_TRUE(xmllint.waitForFinished(30000));
    // A caller that passes `exitCode` judges it alone; otherwise any code but 0 fails the test and
    // shows what xmllint wrote to its error output.
    if (exitCode)
        *exitCode = xmllint.exitCode();
    else
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().constData();
    QString out = QString::fromUtf8(xmllint.readAllStandardOutput());
    // Takes off one line end at most, so text that itself ends in a newline keeps it: "</p>\n\n"
    // becomes "</p>\n".
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

// One item of the converted file; `content` is the text of its `pubData` element.
struct Section
{
    QString title;
    QString content;
};

/// The items of a converted file as xmllint reads them.
QList<Section> sections(const QString& file)
{
    QList<Section> result;
    // An answer that is not a number gives 0 and thus an empty list, which the size check in the
    // calling test then reports.
    const int count = xpath(file, QStringLiteral("count(/rss/channel/item)")).toInt();
    // XPath counts positions from 1, hence 1 to `count` inclusive.
    for (int item = 1; item <= count; ++item) {
        const QString path = QStringLiteral("/rss/channel/item[%1]/").arg(item);
        // `string()` gives the text with the CDATA wrapper gone. It gives an empty string for a
        // missing element too, so a missing title and an empty one look the same here.
        result.append({xpath(file, QStringLiteral("string(%1title)").arg(path)),
                       xpath(file, QStringLiteral("string(%1pubData)").arg(path))});
    }
    return result;
}

// One row of the table. `name` becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores; `expected` is in document order.
struct Conversion
{
    const char* name;
    const char* html;
    QList<Section> expected;
};

// Each row runs on a new fixture and so in its own folder, which is removed with the fixture.
class HtmlConversionTest : public ::testing::TestWithParam<Conversion>
{
protected:
    QTemporaryDir dir;
};

TEST_P(HtmlConversionTest, GivesOneItemPerSection)
{
    const Conversion& row = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("licenses.html"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(row.html);
    // Writes out what QFile still buffers; the converter opens the file by its path and could
    // otherwise find it empty.
    file.close();

    HtmlConverter converter(source, nullptr);
    // Read while `converter` is alive, because the output file is removed with it.
    const QList<Section> read = sections(converter.url());
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same `i`.
    ASSERT_EQ(read.size(), row.expected.size());
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].title, row.expected[i].title) << "item " << i + 1;
        EXPECT_EQ(read[i].content, row.expected[i].content) << "item " << i + 1;
    }
}

// The text before the first `<h2>` is an item with an empty title, even when it is all there is.
// Each content starts with an added "<html>", so a source with its own shows two. "Qt" is followed
// at once by the next heading, so its content is "<html>" alone. "&amp;" comes back unchanged
// because CDATA is not unescaped. The literal is split before "2022" because a hex escape takes in
// every hex digit after it: "\x932022" would be read as one character.
const Conversion conversions[] = {
    {"noHeading", "<p>All rights reserved.</p>", {{"", "<html><p>All rights reserved.</p>"}}},
    {"empty", "", {{"", "<html>"}}},
    {"twoConsecutiveHeadings", "<h1>Licences</h1><h2>Qt</h2><h2>zlib</h2><p>zlib licence</p>",
     {{"", "<html><h1>Licences</h1>"}, {"Qt", "<html>"}, {"zlib", "<html><p>zlib licence</p>"}}},
    {"sectionsOverLines",
     "<html><body>\n<h2>OpenCV</h2>\n<p>Copyright \xC2\xA9 2000\xE2\x80\x93" "2022 Intel</p>\n<h2>Qt 6</h2>\n<pre>GPL &amp; LGPL</pre>\n</body></html>",
     {{"", "<html><html><body>\n"},
      {"OpenCV", "<html>\n<p>Copyright \u00A9 2000\u20132022 Intel</p>\n"},
      {"Qt 6", "<html>\n<pre>GPL &amp; LGPL</pre>\n</body></html>"}}},
    // Only lower-case second-level headings split.
    {"otherHeadings", "<H2>Upper</H2><h3>Third</h3>", {{"", "<html><H2>Upper</H2><h3>Third</h3>"}}},
};

INSTANTIATE_TEST_SUITE_P(Sections, HtmlConversionTest, ::testing::ValuesIn(conversions),
                         [](const ::testing::TestParamInfo<Conversion>& info) { return info.param.name; });

// Compares the exact characters, as reading through xmllint would not show a change in the
// declaration or between the elements. "a<h2>T</h2>b" gives two items: "a" without title, then "b"
// under "T".
TEST(HtmlConverterTest, ToXmlIsTheWholeFrame)
{
    EXPECT_EQ(HtmlConverter::toXml(QStringLiteral("a<h2>T</h2>b")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><item><title></title>"
                             "<pubData><![CDATA[<html>a]]></pubData></item><item><title>T</title><pubData><![CDATA[<html>b]]>"
                             "</pubData></item></channel></rss>"));
    // Text that looks like a placeholder is kept as it is.
    EXPECT_TRUE(HtmlConverter::toXml(QStringLiteral("%1 %2")).contains(QStringLiteral("<html>%1 %2]]>")));
}

TEST(HtmlConverterTest, TheOutputGoesWithTheConverter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("a.html"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<h2>A</h2>");
    file.close();

    // Held by pointer so that the test can destroy it midway and look at the disk afterwards.
    auto converter = std::make_unique<HtmlConverter>(source, nullptr);
    const QString output = converter->url();
    EXPECT_EQ(QFileInfo(output).fileName(), QStringLiteral("output.xml"));
    EXPECT_FALSE(output.startsWith(dir.path()));
    // Without this the checks after `reset` would also pass if no file had ever been written.
    ASSERT_TRUE(QFileInfo::exists(output));
    converter.reset();
    EXPECT_FALSE(QFileInfo::exists(output));
    // The folder that held the output has to go as well, not just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(output).path()));
}

// A source that is missing, or is not a regular file (a pipe, whose opening
// would hold the window for ever; a device that never ends; a folder; a
// link to one of them), is not opened and leaves no items.
TEST(HtmlConverterTest, AnUnreadableSourceLeavesNoItems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList refused = veldratest::makeRefusedFiles(QDir(dir.path()), QStringLiteral(".html"), true);
    // An empty list would reduce the loop to the missing path and still pass.
    ASSERT_FALSE(refused.isEmpty());
    for (const QString& source : QStringList{QStringLiteral("/nonexistent/licenses.html")} + refused) {
        SCOPED_TRACE(source.toStdString());
        // A new capture for each source, so the count of one below belongs to this source alone.
        veldratest::LogCapture log;
        {
            // Watched for every source, not just the pipe itself, since a link may lead to it.
            // Declared before the converter, it also outlives it.
            veldratest::PipeWatch watch(dir.filePath(QStringLiteral("pipe.html")));
            HtmlConverter converter(source, nullptr);
            // Size 0 means not even the XML frame is there; a readable but empty source differs,
            // as it gives one item holding "<html>".
            EXPECT_EQ(QFileInfo(converter.url()).size(), 0);
            EXPECT_FALSE(watch.opened()) << "the pipe was opened";
        }
        const auto lines = log.find(QtDebugMsg, QStringLiteral("Fail to open files "));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].text.contains(source));
        EXPECT_EQ(lines[0].category, QStringLiteral("lumerisplugin.default"));
    }
}

TEST(HtmlConverterTest, TheFactoryIsOneInstanceMadeAgainWhenDeleted)
{
    HtmlConverterFactory* factory = HtmlConverterFactory::get();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->parent(), nullptr);
    EXPECT_EQ(HtmlConverterFactory::get(), factory);
    EXPECT_EQ(HtmlConverterFactory::provider(nullptr, nullptr), factory);

    QObject owner;
    // A source that does not exist still gives a converter. It belongs to `owner`, not to the
    // factory, so deleting the factory below leaves it alone.
    QPointer<HtmlConverter> converter = factory->create(QStringLiteral(":/missing.html"), &owner);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->parent(), &owner);

    delete factory;
    // Only tested for null: the new instance may lie at the old one's address, so comparing the
    // pointers would prove nothing.
    EXPECT_NE(HtmlConverterFactory::get(), nullptr);
}

} // namespace
