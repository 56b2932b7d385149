// The news fragment parser, its dates checked against Python's RFC 822
// reader (email.utils.parsedate_to_datetime).

#include <lumerisitems/RssContentParser.h>

#include <veldratest/QtPrinters.h>

#include <QDate>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Runs literal HTML fragments and date texts through RssContentParser and compares what comes out.
// Each row of the fragment table becomes a test case of its own, checking image, link, title and
// description. The date rows go to one Python process in a single batch, and its answers are the
// expected values for the rows marked as read. Those comparisons depend on the default locale, so
// the date fixture fixes it to US English before the test and puts the system locale back
// afterwards. The last test checks that the provider keeps answering the same parentless object.
struct Fragment
{
    const char* name;
    const char* html;
    const char* image;
    const char* link;
    const char* title;
    const char* description;
};

class RssFragmentTest : public ::testing::TestWithParam<Fragment>
{
};

TEST_P(RssFragmentTest, PullsOutEachPart)
{
    const Fragment& row = GetParam();
    const RssContentParser parser;
    // The tables spell the en dash as its UTF-8 bytes E2 80 93; decoded as Latin-1 it would turn
    // into three characters and no longer be a dash.
    const QString html = QString::fromUtf8(row.html);
    EXPECT_EQ(parser.image(html), QString::fromUtf8(row.image));
    EXPECT_EQ(parser.link(html), QString::fromUtf8(row.link));
    EXPECT_EQ(parser.title(html), QString::fromUtf8(row.title));
    EXPECT_EQ(parser.description(html), QString::fromUtf8(row.description));
}

// An empty expected text means the part was not found. The title comes from the image's alt text.
// The description comes from the last span, or from a strong element when there is no span, and
// keeps what follows the last en dash: "a – b – c" gives "c", while a text without an en dash is
// kept whole.
const Fragment fragments[] = {
    {"typicalItem",
     "<a href=\"https://news.example/tarvo-3\"><img src=\"https://news.example/t3.png\" alt=\"Tarvo 3 is here\"></a>"
     "<p><span>News \xE2\x80\x93 The new drone maps tanks.</span></p>",
     "https://news.example/t3.png", "https://news.example/tarvo-3", "Tarvo 3 is here", "The new drone maps tanks."},
    {"spanBeforeStrong", "<strong>Bold \xE2\x80\x93 one</strong><span>Span \xE2\x80\x93 two</span>", "", "", "", "two"},
    {"strongOnly", "<p><strong>Update \xE2\x80\x93 Version 2.4</strong></p>", "", "", "", "Version 2.4"},
    {"neitherSpanNorStrong", "<p>Plain \xE2\x80\x93 text</p>", "", "", "", ""},
    {"lastSpanAndLastDash", "<span>first</span><span>a \xE2\x80\x93 b \xE2\x80\x93 c</span>", "", "", "", "c"},
    {"hyphenIsNoSeparator", "<span>Tarvo - maps</span>", "", "", "", "Tarvo - maps"},
    {"unclosedSpan", "<span>to the end", "", "", "", "to the end"},
    {"emptyAddresses", "<a href=\"\"><img src=\"\" alt=\"\">", "", "", "", ""},
    {"firstOfSeveral", "<img src=\"one.png\" alt=\"One\"><img src=\"two.png\" alt=\"Two\">", "one.png", "", "One", ""},
    {"singleQuotesAreNotRead", "<img src='x.png' alt='X'>", "", "", "", ""},
    {"empty", "", "", "", "", ""},
};

// The row's name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fragments, RssFragmentTest, ::testing::ValuesIn(fragments),
                         [](const ::testing::TestParamInfo<Fragment>& info) { return info.param.name; });

/// The dates Python's RFC 822 reader finds in `texts` ("yyyy-MM-dd", or an
/// empty text where it finds none).
QStringList pythonDates(const QStringList& texts)
{
    // A text that cannot be read prints a blank line instead of ending the script, so output line
    // i still belongs to text i.
    const QString script = QStringLiteral(
        "import email.utils, sys\n"
        "for text in sys.argv[1:]:\n"
        "    try:\n"
        "        print(email.utils.parsedate_to_datetime(text).date().isoformat())\n"
        "    except (TypeError, ValueError, IndexError):\n"
        "        print('')\n");
    QProcess python;
    python.start(QStringLiteral(PYTHON_PROGRAM), QStringList{QStringLiteral("-c"), script} + texts);
    // The checks here are EXPECT because the fatal ASSERT forms cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    // The output ends with a newline, so the split leaves one empty entry too many:
    // "2003-06-10\n\n" for two texts gives three entries, and dropping the last leaves two.
    QStringList dates = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    dates.removeLast();
    return dates;
}

struct DateRow
{
    const char* text;
    bool read; // whether the parser reads it (else: an empty text)
};

const DateRow dateRows[] = {
    {"Tue, 10 Jun 2003 04:00:00 GMT", true},
    {"Mon, 01 Jan 2024 00:00:00 GMT", true},
    {"Sun, 31 Dec 2023 23:59:59 GMT", true},
    {"Thu, 29 Feb 2024 12:30:00 GMT", true},
    {"tue, 10 jun 2003 04:00:00 GMT", true},
    // The format asks for a two-digit day and the right weekday.
    {"Tue, 3 Jun 2003 04:00:00 GMT", false},
    {"Wed, 10 Jun 2003 04:00:00 GMT", false},
    // Only " GMT" ends the part that is read; other zones are not read.
    {"Tue, 10 Jun 2003 04:00:00 +0000", false},
    {"Tue, 10 Jun 2003 04:00:00 EST", false},
    {"10 Jun 2003 04:00:00 GMT", false},
    {"Tue, 10 Jun 2003 GMT", false},
    {"Fri, 30 Feb 2024 12:30:00 GMT", false},
    {"", false},
};

class RssDateTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(RssDateTest, GivesTheDateAsPythonReadsIt)
{
    QStringList texts;
    for (const DateRow& row : dateRows)
        texts.append(QString::fromLatin1(row.text));
    const QStringList expected = pythonDates(texts);
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(expected.size(), texts.size());

    const RssContentParser parser;
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const QString ours = parser.date(texts[i]);
        // Python's answer is not compared for these rows: it can read a text ending in "+0000",
        // which the parser turns down.
        if (!dateRows[i].read) {
            EXPECT_TRUE(ours.isEmpty()) << ours.toStdString();
            continue;
        }
        const QDate python = QDate::fromString(expected[i], Qt::ISODate);
        ASSERT_TRUE(python.isValid());
        EXPECT_EQ(ours, QLocale().toString(python, QLocale::LongFormat));
    }
    // A written-out result pins the wording itself; the loop only compares against what QLocale
    // makes of the same date.
    EXPECT_EQ(parser.date(QStringLiteral("Tue, 10 Jun 2003 04:00:00 GMT")), QStringLiteral("Tuesday, June 10, 2003"));
}

TEST(RssContentParserTest, TheProviderAnswersOneInstanceWithoutParent)
{
    RssContentParser* parser = RssContentParser::provider(nullptr, nullptr);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->parent(), nullptr);
    EXPECT_EQ(RssContentParser::provider(nullptr, nullptr), parser);
}

} // namespace
