/*
 * Writes reports and radiation files from flights built in memory, then judges them by reading
 * them back with programs outside the exporter. `run` starts those programs and records their
 * failures, and `readBack` takes a Python script's JSON answer. The report fixture gives each of
 * its tests a fresh flight and folder; the other tests build flights through `makeFlight`. A robot
 * is declared before its flight or detached at the end, so no flight is left pointing to a
 * destroyed one. The memory tests compare a small export with a large one instead of holding one
 * peak against a fixed number.
 */
#include <reporting/DocxReportWriter.h>
#include <reporting/RadiationExporter.h>

#include <missiondraw/AnnotationGraphics.h>

#include <mission/Annotation.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <mission/MapManager.h>
#include <missionfixtures/FlightGenerator.h>
#include <robot/FlightInfo.h>
#include <robot/Robot.h>

#include <veldratest/ProcessMemory.h>
#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

using namespace korv;

namespace {

// Waits up to 120 s and gives the program's standard output. A program that does not start, runs
// too long, crashes or exits with a code other than 0 is recorded as a test failure and gives
// empty bytes. The failure does not end the test: the caller goes on, and its own checks meet the
// empty content.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

// `kind` tells the script how to read the file: "docx" or "csv". An answer that is not a JSON
// object, such as the empty one after a failed run, gives an empty object, whose arrays read as
// empty and whose numbers as 0.
QJsonObject readBack(const QString& kind, const QString& path)
{
    return QJsonDocument::fromJson(run(QStringLiteral(REPORTING_DOCX_PYTHON),
                                       {QStringLiteral(REPORTING_READ_BACK), kind, path}))
        .object();
}

// A file that cannot be opened reads the same as an empty one, so compare the result with text
// that is not empty.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A flight that owns its descriptor and managers, as a flight copied for an
// export does.
std::unique_ptr<Flight> makeFlight(const FlightDescriptorData& data)
{
    auto* descriptor = new FlightDescriptor(data);
    auto* pois = new PointOfInterestManager;
    auto* maps = new MapManager;
    auto flight = std::make_unique<Flight>(descriptor, pois, maps);
    // As children of the flight the three are deleted with it. The casts are needed because a
    // braced list in a range-based for must hold one single type.
    for (QObject* child : {static_cast<QObject*>(descriptor), static_cast<QObject*>(pois), static_cast<QObject*>(maps)})
        child->setParent(flight.get());
    return flight;
}

// A flight with four points of interest: two with pictures (the second with
// two snapshots), one hidden on the 3D view, one without any picture; names
// that need escaping.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FlightDescriptorData data;
        // The names hold the characters XML reserves (<, >, & and quotes). The time is given in
        // UTC while the report shows local time, so away from UTC a missing conversion would show.
        data.setMission(QStringLiteral("Boiler <B> & pipes"), QStringLiteral("Flight \"north\" 7"), 7,
                        QDateTime(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC));
        data.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC));
        m_flight = makeFlight(data);
        // The ids set the order in the report and with it the picture numbers: p1 comes first, so
        // its picture is "poi1.jpg". Several tests look points up by these ids.
        addPoi("p1", QStringLiteral("Crack & rust"), {QSize(320, 240)}, true);
        addPoi("p2", QStringLiteral("Weld"), {QSize(200, 400), QSize(50, 50)}, true);
        addPoi("p3", QStringLiteral("Hidden"), {QSize(100, 100)}, false);
        addPoi("p4", QStringLiteral("No picture"), {}, true);
    }

    // Adds a point with one single-coloured picture per size, in the order given; an empty list
    // makes a point without snapshots.
    void addPoi(const QString& id, const QString& name, const QList<QSize>& pictures, bool enabled)
    {
        auto* poi = new PointOfInterest(id);
        poi->setName(name);
        int s = 0;
        for (const QSize& size : pictures) {
            QImage image(size, QImage::Format_RGB32);
            // The hue is taken before the `s++` below moves on: the first picture of p2 gets hue 0
            // and the id "p2-0", the second hue 90 and "p2-1".
            image.fill(QColor::fromHsv((s * 90) % 360, 200, 200));
            poi->addSnapshot(new Snapshot(id + QStringLiteral("-%1").arg(s++), new Picture(image)));
        }
        poi->setEnabled(enabled);
        m_flight->pois()->addPoi(poi);
    }

    // Declared before the flight and so destroyed after it: the folder and its files go last.
    QTemporaryDir m_dir;
    std::unique_ptr<Flight> m_flight;
};

TEST_F(ReportTest, DocxHoldsTheFlightAndOnePicturePerPointOfInterest)
{
    const QString path = m_dir.filePath(QStringLiteral("report.docx"));
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), path, task));
    EXPECT_EQ(task->result(), Tasks::Success);

    const QJsonObject doc = readBack(QStringLiteral("docx"), path);
    QStringList paragraphs;
    for (const QJsonValue& p : doc.value("paragraphs").toArray())
        paragraphs << p.toString();
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Inspection report: Flight \"north\" 7"))) << paragraphs.join('|').toStdString();
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Inspection: Boiler <B> & pipes")));
    // The date as the flight list shows it, never ISO text.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 20), Qt::UTC);
    // The expected text is converted to local time here as well, so the test holds in whatever
    // time zone it runs. The C locale keeps the month's name in English.
    EXPECT_TRUE(paragraphs.contains(
        QStringLiteral("Date: ") + QLocale::c().toString(date.toLocalTime(), QStringLiteral("MMM. dd, yyyy hh:mm"))))
        << paragraphs.join('|').toStdString();
    EXPECT_FALSE(paragraphs.join('|').contains(QStringLiteral("2024-05-01T")));
    // A point hidden on the 3D view is reported as every other.
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Points of interest: 4")));
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Crack & rust")));
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Weld")));
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("No picture")));
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("Hidden")));
    // Joined with a line feed so that a brace ending one paragraph and one beginning the next
    // cannot pass for a placeholder.
    EXPECT_FALSE(paragraphs.join('\n').contains(QStringLiteral("{{")));
    // One picture per point that has one: its first snapshot.
    EXPECT_EQ(doc.value("pictures").toInt(), 3);
    // Widths are in EMU, 360000 to the centimetre, so the page width of 16 cm is 16 x 360000 =
    // 5760000. The pictures are 320, 200 and 100 pixels wide, yet each must be scaled to that same
    // width.
    for (const QJsonValue& w : doc.value("widths").toArray())
        EXPECT_EQ(w.toDouble(), 5760000.0);
}

// Adds up the differences of the three channels, leaving alpha out: (10, 20, 30) and (13, 20, 25)
// are 3 + 0 + 5 = 8 apart, black and white 765.
int colourDistance(const QColor& p, const QColor& q)
{
    return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
}

// A point's picture in the report carries its annotations, drawn as the
// point-of-interest export draws them.
TEST_F(ReportTest, PicturesCarryTheirAnnotations)
{
    IPicture* picture = nullptr;
    for (IPointOfInterest* poi : m_flight->pois()->pois()) {
        if (poi->id() == QLatin1String("p1"))
            picture = poi->snapshots().value(0)->picture();
    }
    ASSERT_TRUE(picture);
    auto* line = new LineAnnotation(picture->properties());
    // From corner to corner of the 320 x 240 picture, so the line crosses enough pixels to be
    // measured.
    line->setLine(QLineF(0, 0, 320, 240));
    ASSERT_TRUE(picture->addAnnotation(line));
    QImage annotated = picture->resultingImage().convertToFormat(QImage::Format_RGB32);
    // Must be taken before the annotations are drawn. QImage shares its pixels until one copy is
    // changed, so drawing on `annotated` gives that one its own pixels and leaves these as they
    // were.
    const QImage plain = annotated;
    PictureGraphics::drawAnnotations(annotated, picture->annotations());

    const QString path = m_dir.filePath(QStringLiteral("annotated.docx"));
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), path, TaskInfoPtr()));
    // Reads one entry out of the package with Python's zipfile and passes its raw bytes through
    // standard output, so the JPEG is decoded here exactly as it was stored.
    const QByteArray jpeg = run(QStringLiteral(REPORTING_DOCX_PYTHON),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, zipfile; "
                                                "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                                 path, QStringLiteral("word/media/poi1.jpg")});
    const QImage shown = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
    // The pixels are compared one to one below, so the sizes must agree first. It also shows that
    // the report scales a picture only in its layout and stores all of its pixels.
    ASSERT_EQ(shown.size(), annotated.size());
    // Over the pixels the annotation changes, the report's picture is the
    // annotated one, not the plain one (JPEG blurs a little).
    qint64 toAnnotated = 0;
    qint64 toPlain = 0;
    int changed = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // A pixel the line changes by less than 60 is passed over, as its change could hardly
            // be told from the blur of JPEG.
            if (colourDistance(annotated.pixelColor(x, y), plain.pixelColor(x, y)) < 60)
                continue;
            ++changed;
            toAnnotated += colourDistance(shown.pixelColor(x, y), annotated.pixelColor(x, y));
            toPlain += colourDistance(shown.pixelColor(x, y), plain.pixelColor(x, y));
        }
    }
    // With only a handful of changed pixels the two sums would prove little, so the test stops
    // here with a clearer message.
    ASSERT_GT(changed, 50) << "the annotation draws nothing";
    // The stored picture must be more than twice as near to the annotated image as to the plain
    // one. Were the line left out, `toPlain` would hold just the JPEG blur and `toAnnotated` the
    // whole change, and the check would fail.
    EXPECT_LT(toAnnotated, toPlain / 2);
}

// The duration: the flight descriptor's, else the one the drone logged.
TEST_F(ReportTest, DurationComesFromTheFlightOrItsDrone)
{
    Robot robot;
    *robot.editFlight() = FlightInfo(QDateTime(), QString(), QString(), 7, Time(754, sec, true));
    // The robot is local to this test while the flight belongs to the fixture and outlives it,
    // which is why it is taken off again at the end.
    m_flight->setRobot(&robot);
    struct Case
    {
        const char* name;
        Time descriptor;
        QString expected;
    };
    // The robot keeps its 754 s (12 x 60 + 34) in both cases. A default `Time()` in the descriptor
    // lets that value through; 65 s (60 + 5) in the descriptor must win over it.
    const Case cases[] = {{"logged by the drone", Time(), QStringLiteral("Duration: 12 min 34 s")},
                          {"in the descriptor", Time(65, sec, true), QStringLiteral("Duration: 1 min 5 s")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_flight->descriptor()->editFlight().setDuration(c.descriptor);
        // Both cases write to the same path, so the second report also has to replace the first.
        const QString path = m_dir.filePath(QStringLiteral("duration.docx"));
        ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), path, TaskInfoPtr()));
        QStringList paragraphs;
        for (const QJsonValue& p : readBack(QStringLiteral("docx"), path).value("paragraphs").toArray())
            paragraphs << p.toString();
        EXPECT_TRUE(paragraphs.contains(c.expected)) << paragraphs.join('|').toStdString();
    }
    m_flight->setRobot(nullptr);
}

// What an inspector hands on: each point's criticality, tags and comment
// go with its name and picture, in the docx and in the pdf.
TEST_F(ReportTest, EachPointCarriesItsCriticalityTagsAndComment)
{
    for (IPointOfInterest* poi : m_flight->pois()->pois()) {
        if (poi->id() == QLatin1String("p1")) {
            // Only p1 gets all three details and p4 just a criticality; p2 and p3 stay as made,
            // which the report must show as "None". The tag and the comment hold characters that
            // need escaping, and the comment a line feed that has to survive.
            poi->setCriticality(Criticality::High);
            poi->setTags({QStringLiteral("rust"), QStringLiteral("weld <A>")});
            poi->setComment(QStringLiteral("Seen from the north & east\nGrows since May"));
        } else if (poi->id() == QLatin1String("p4")) {
            poi->setCriticality(Criticality::Critical);
        }
    }
    // Each list is a run of neighbouring paragraphs, the heading first and the details in the
    // order the report must keep. The docx and the pdf are checked against the same lists.
    const QStringList crack = {QStringLiteral("Crack & rust"), QStringLiteral("Criticality: High"),
                               QStringLiteral("Tags: rust, weld <A>"),
                               QStringLiteral("Comment: Seen from the north & east\nGrows since May")};
    const QStringList weld = {QStringLiteral("Weld"), QStringLiteral("Criticality: None")};
    const QStringList none = {QStringLiteral("No picture"), QStringLiteral("Criticality: Critical")};

    const QString docx = m_dir.filePath(QStringLiteral("details.docx"));
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), docx, TaskInfoPtr()));
    QStringList paragraphs;
    for (const QJsonValue& p : readBack(QStringLiteral("docx"), docx).value("paragraphs").toArray()) {
        // Paragraphs without text, such as one that holds just a picture, are dropped so that the
        // positions below count lines of text alone.
        if (!p.toString().isEmpty())
            paragraphs << p.toString();
    }
    for (const QStringList& point : {crack, weld, none}) {
        // The heading's place is the anchor: as many paragraphs as the list is long are taken from
        // there, four for "Crack & rust" and two for "Weld". A heading that is not found gives -1
        // and must stop the test before `mid` uses it.
        const qsizetype at = paragraphs.indexOf(point.first());
        ASSERT_GE(at, 0) << point.first().toStdString() << " in " << paragraphs.join('|').toStdString();
        EXPECT_EQ(paragraphs.mid(at, point.size()), point) << paragraphs.join('|').toStdString();
    }
    // A point without tags or comment shows neither.
    EXPECT_FALSE(paragraphs.value(paragraphs.indexOf(QStringLiteral("Weld")) + 2).startsWith(QStringLiteral("Tags")));
    // Only p1 was given a comment, so the label may appear just once in the whole report.
    EXPECT_EQ(paragraphs.filter(QStringLiteral("Comment:")).size(), 1);

    const QString pdf = m_dir.filePath(QStringLiteral("details.pdf"));
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), pdf, TaskInfoPtr()));
    const QString text = QString::fromUtf8(run(QStringLiteral(REPORTING_PDFTOTEXT), {pdf, QStringLiteral("-")}));
    // Where pdftotext breaks its lines depends on the layout. Each run of white space becomes one
    // space, and the expected lines are joined the same way, so only the words and their order
    // count: "Weld Criticality: None".
    QString flowing = text;
    flowing.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QStringList& point : {crack, weld, none}) {
        QString expected = point.join(QLatin1Char(' '));
        expected.replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_TRUE(flowing.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(ReportTest, PdfHoldsTheSameText)
{
    // The upper-case ending is deliberate: it must choose the pdf form just as ".pdf" does.
    const QString path = m_dir.filePath(QStringLiteral("report.PDF"));
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), path, task));
    const QString info = QString::fromUtf8(run(QStringLiteral(REPORTING_PDFINFO), {path}));
    // A first digit from 1 to 9 means at least one page; a count of 0 would not match.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("A4"))) << info.toStdString();
    const QString text = QString::fromUtf8(run(QStringLiteral(REPORTING_PDFTOTEXT), {path, QStringLiteral("-")}));
    for (const char* expected :
         {"Inspection report: Flight \"north\" 7", "Boiler <B> & pipes", "Crack & rust", "Weld", "Hidden"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

/// One picture of a pdf as `pdfimages -list` tells it.
struct PdfImage
{
    // Counted from 1, as pdftotext's -f and -l options count pages too.
    int page = 0;
    // The size of the stored picture in pixels, not the size it is drawn at.
    int width = 0;
    int height = 0;
    // Pixels per inch as drawn on the page. A 1280 x 720 picture drawn 6.4 by 3.6 inches has 200
    // both ways; values that differ mean a stretched picture.
    int xPpi = 0;
    int yPpi = 0;
};

QList<PdfImage> pdfImages(const QString& pdf)
{
    QList<PdfImage> images;
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral(REPORTING_PDFIMAGES), {QStringLiteral("-list"), pdf})).split('\n');
    // Two lines of header: the columns' names and a rule.
    for (const QString& line : lines.mid(2)) {
        // The columns are padded with a varying number of spaces, so empty parts are skipped to
        // keep the column numbers steady.
        const QStringList c = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Column 2 is the type, so entries such as soft masks are passed over. Column 13 is the
        // last one read, hence the need for 14. The empty piece after the final line break fails
        // that count as well.
        if (c.size() >= 14 && c[2] == QLatin1String("image"))
            images.append({c[0].toInt(), c[3].toInt(), c[4].toInt(), c[12].toInt(), c[13].toInt()});
    }
    return images;
}

// A pdf report shows each picture at its own aspect (as many dots per inch
// across as down, whatever its shape), and a point's heading, details and
// picture on one page: a point that would be cut across two pages begins
// the next one.
TEST(ReportPdfLayoutTest, PicturesKeepTheirAspectAndStayWithTheirHeadings)
{
    FlightDescriptorData data;
    data.setMission(QStringLiteral("Boiler"), QStringLiteral("Layout"), 1, QDateTime());
    const std::unique_ptr<Flight> flight = makeFlight(data);
    // Wide, tall and square shapes. The nine points go round the six sizes, so points 7, 8 and 9
    // use the first three again.
    const QSize sizes[] = {{1280, 720}, {640, 480}, {360, 640}, {1000, 500}, {1920, 1080}, {500, 500}};
    const int points = 9;
    for (int i = 0; i < points; ++i) {
        // Ids count from 0 and names from 1. With one digit each, the ids sort in the order they
        // are added, which lets the i-th picture of the pdf be matched with the i-th point below.
        auto* poi = new PointOfInterest(QStringLiteral("p%1").arg(i));
        poi->setName(QStringLiteral("Point %1").arg(i + 1));
        poi->setTags({QStringLiteral("tag%1").arg(i + 1)});
        // Comments of different lengths move the headings down the pages.
        QStringList lines;
        // Gives i % 4 + 1 lines: points 1 to 4 have one to four lines, and point 5 starts again
        // with one.
        for (int l = 0; l <= i % 4; ++l)
            lines << QStringLiteral("Line %1 of point %2").arg(l + 1).arg(i + 1);
        poi->setComment(lines.join('\n'));
        QImage image(sizes[i % std::size(sizes)], QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 40 % 360, 200, 200));
        poi->addSnapshot(new Snapshot(QStringLiteral("s%1").arg(i), new Picture(image)));
        flight->pois()->addPoi(poi);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("layout.pdf"));
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(DocxReportWriter::write(flight.get(), QStringLiteral(REPORTING_TEMPLATE), pdf, task));

    const QList<PdfImage> images = pdfImages(pdf);
    // One picture per point, or the indexing below would pair a picture with the wrong point or
    // run past the end.
    ASSERT_EQ(images.size(), points);
    int pages = 0;
    for (int i = 0; i < points; ++i) {
        SCOPED_TRACE(QStringLiteral("Point %1").arg(i + 1).toStdString());
        const PdfImage& shown = images[i];
        // The pdf holds the picture with all its pixels; scaling to the page shows only in the
        // pixels per inch. Those may differ by 1, since pdfimages lists them as whole numbers.
        EXPECT_EQ(QSize(shown.width, shown.height), sizes[i % std::size(sizes)]);
        EXPECT_NEAR(shown.xPpi, shown.yPpi, 1);
        pages = std::max(pages, shown.page);
        // The point's heading and details are on its picture's page.
        QString text = QString::fromUtf8(run(QStringLiteral(REPORTING_PDFTOTEXT),
                                             {QStringLiteral("-f"), QString::number(shown.page), QStringLiteral("-l"),
                                              QString::number(shown.page), pdf, QStringLiteral("-")}));
        text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        const QString expected =
            QStringLiteral("Point %1 Criticality: None Tags: tag%1 Comment: Line 1 of point %1").arg(i + 1);
        EXPECT_TRUE(text.contains(expected)) << "page " << shown.page << ": " << text.toStdString();
    }
    // The pictures took more than one page: there was a page to cross.
    EXPECT_GE(pages, 3);
}

// The report decodes, draws and writes one picture at a time (the package
// goes straight to its file, the pdf's pages are drawn in turn): its memory
// does not grow with the number of points. Large pictures, read from their
// files as an opened flight reads them.
TEST(ReportMemoryTest, APeakThatDoesNotGrowWithThePoints)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's quarantine holds what is freed";
    QTemporaryDir dir;
    const QSize size(2000, 1500);
    int run = 0;
    // Builds a flight with `count` large pictures and gives the peak memory that writing its
    // report adds, or a negative number where that cannot be measured. `run` goes up with every
    // call and is part of the file names, so no call reuses the files of another.
    const auto peakOf = [&](int count, const char* suffix) -> qint64 {
        const std::unique_ptr<Flight> flight = makeFlight(FlightDescriptorData());
        const QList<Picture*> pictures =
            missionfixtures::picturesFromFiles(QDir(dir.path()), QStringLiteral("large-%1").arg(run), count, size);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // give a number. The loop goes by the list's own size, so a short list stays within
        // bounds.
        EXPECT_EQ(pictures.size(), count);
        for (int i = 0; i < pictures.size(); ++i) {
            Picture* picture = pictures[i];
            auto* poi = new PointOfInterest(QStringLiteral("p%1").arg(i));
            poi->setName(QStringLiteral("Point %1").arg(i));
            poi->addSnapshot(new Snapshot(QStringLiteral("s%1").arg(i), picture));
            flight->pois()->addPoi(poi);
        }
        const QString path = dir.filePath(QStringLiteral("report-%1.%2").arg(++run).arg(QLatin1String(suffix)));
        const TaskInfoPtr task(new TaskInfo);
        // Only the write is measured; the flight and its picture files are made before this call.
        return veldratest::peakAddedBy([&] {
            EXPECT_TRUE(DocxReportWriter::write(flight.get(), QStringLiteral(REPORTING_TEMPLATE), path, task))
                << task->message().toStdString();
        });
    };
    // One decoded picture at four bytes a pixel: 2000 x 1500 x 4 = 12000000 bytes, about 11.4 MiB.
    const qint64 picture = qint64(size.width()) * size.height() * 4;
    for (const char* suffix : {"docx", "pdf"}) {
        SCOPED_TRACE(suffix);
        const qint64 few = peakOf(4, suffix);
        const qint64 many = peakOf(16, suffix);
        if (few < 0 || many < 0)
            GTEST_SKIP() << "this system does not let a process start a new peak of its memory";
        std::cout << "A " << suffix << " report of 4 and of 16 pictures of " << size.width() << " x "
                  << size.height() << ": peak +" << few / 1048576.0 << " MiB and +" << many / 1048576.0
                  << " MiB (one picture: " << picture / 1048576.0 << " MiB)" << std::endl;
        // The larger report has 12 more pictures but may add less than the room of two. Holding
        // all of them decoded would add about 12 and fail; the slack of two allows for the
        // allocator's ups and downs.
        EXPECT_LT(many - few, 2 * picture);
    }
}

// A point's picture in the report shows its colours as set, in both forms;
// the picture's own image keeps its colours.
TEST_F(ReportTest, PicturesShowTheirColoursAsSet)
{
    IPicture* picture = m_flight->pois()->pois().value(QStringLiteral("p1"))->snapshots().value(0)->picture();
    ASSERT_TRUE(picture);
    // The picture has one single colour, so its middle pixel stands for the whole and JPEG hardly
    // alters it. It is read before the brightness is changed, to serve as the reference for both
    // checks.
    const QColor colour = picture->resultingImage().pixelColor(160, 120);
    picture->editProperties()->setBrightness(-40);
    // Hue 0 with saturation and value 200 is about (200, 43, 43); 40 less on each channel gives
    // (160, 3, 3). The `max` holds a channel that starts below 40 at 0.
    const QColor darker(std::max(0, colour.red() - 40), std::max(0, colour.green() - 40),
                        std::max(0, colour.blue() - 40));

    const QString docx = m_dir.filePath(QStringLiteral("darker.docx"));
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), docx, TaskInfoPtr()));
    const QImage fromDocx = QImage::fromData(
        run(QStringLiteral(REPORTING_DOCX_PYTHON),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
             docx, QStringLiteral("word/media/poi1.jpg")}),
        "JPEG");
    const QString pdf = m_dir.filePath(QStringLiteral("darker.pdf"));
    ASSERT_TRUE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), pdf, TaskInfoPtr()));
    // pdfimages writes its files as "darker-000.png", "darker-001.png" and so on in the order of
    // the pictures, so number 000 belongs to p1. The output is not needed; `run` still records a
    // failure.
    run(QStringLiteral(REPORTING_PDFIMAGES), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                              pdf, m_dir.filePath(QStringLiteral("darker"))});
    const QImage fromPdf(m_dir.filePath(QStringLiteral("darker-000.png")));
    for (const QImage& shown : {fromDocx, fromPdf}) {
        ASSERT_EQ(shown.size(), QSize(320, 240));
        const QColor pixel = shown.pixelColor(160, 120);
        // The margin of 4 leaves room for rounding and JPEG loss, yet is far below the 40 by which
        // an unadjusted picture would miss.
        EXPECT_NEAR(pixel.red(), darker.red(), 4);
        EXPECT_NEAR(pixel.green(), darker.green(), 4);
        EXPECT_NEAR(pixel.blue(), darker.blue(), 4);
    }
    // Read again while the brightness is still -40: the adjustment must have gone into the
    // exported picture and not into this one.
    EXPECT_EQ(picture->resultingImage().pixelColor(160, 120), colour);
}

// Whole or not at all: a failed write leaves an older file untouched and
// creates nothing new.
TEST_F(ReportTest, FailuresLeaveNoReport)
{
    QFile notZip(m_dir.filePath(QStringLiteral("broken.dfw")));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly) && notZip.write("not a package") > 0);
    // Closed before the writer reads it, so that the text is in the file and not in QFile's
    // buffer.
    notZip.close();
    const QString older = m_dir.filePath(QStringLiteral("older.docx"));
    QFile old(older);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("older report") > 0);
    old.close();
    struct Case
    {
        const char* name;
        QString templatePath;
        QString path;
    };
    // The first two cases aim at the older report, which must survive them. The third has a good
    // template and can fail only on its target, and the last must not leave a new "r.pdf" behind.
    const Case cases[] = {
        {"missing template", m_dir.filePath(QStringLiteral("none.dfw")), older},
        {"template not a package", notZip.fileName(), older},
        {"folder that does not exist", QStringLiteral(REPORTING_TEMPLATE), m_dir.filePath(QStringLiteral("no/r.docx"))},
        {"pdf from a broken template", notZip.fileName(), m_dir.filePath(QStringLiteral("r.pdf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskInfoPtr task(new TaskInfo);
        EXPECT_FALSE(DocxReportWriter::write(m_flight.get(), c.templatePath, c.path, task));
        EXPECT_EQ(task->result(), Tasks::Failure);
        EXPECT_FALSE(task->message().isEmpty());
    }
    EXPECT_EQ(contentOf(older), "older report");
    // The exact list of files: a partly written report or another visible leftover would show up
    // as an extra name.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name), QStringList({"broken.dfw", "older.docx"}));

    const TaskInfoPtr aborted(new TaskInfo);
    // Abort is requested before the write begins. With a good template and a writable target, it
    // is the only reason left to fail.
    aborted->abort();
    EXPECT_FALSE(DocxReportWriter::write(m_flight.get(), QStringLiteral(REPORTING_TEMPLATE), older, aborted));
    EXPECT_EQ(contentOf(older), "older report");
}

TEST(RadiationExportTest, CsvHoldsTheRobotsSeries)
{
    Robot robot;
    TimeVector<RadiationLevel>* levels = robot.editRadiationLevel();
    // Adding a third gives times without a short decimal form, so a digit lost in writing would
    // show when they are read back.
    for (int i = 0; i < 50; ++i)
        levels->append(RadiationLevel(Time(0.1 * i + 1.0 / 3, sec, true),
                                      RadiationDoseRate(0.12 + std::sin(i) * 0.05, uSvh, true),
                                      RadiationDose(i * 0.0137, uSv, true)));
    // A value given in another unit is written in µSv/h; an invalid one is empty.
    levels->append(RadiationLevel(Time(5, sec, true), RadiationDoseRate(3, mremh, true), RadiationDose()));
    const auto flight = makeFlight(FlightDescriptorData());
    flight->setRobot(&robot);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("radiation.csv"));
    const TaskInfoPtr task(new TaskInfo);
    ASSERT_TRUE(RadiationExporter::exportRadiationFile(path, flight.get(), task));
    EXPECT_EQ(task->result(), Tasks::Success);

    const QJsonObject csv = readBack(QStringLiteral("csv"), path);
    EXPECT_EQ(csv.value("header").toArray(),
              QJsonArray({"time_s", "dose_rate_uSv_h", "accumulated_dose_uSv"}));
    const QJsonArray rows = csv.value("rows").toArray();
    // 51 rows, the 50 from the loop and the one in another unit; the header is kept apart by the
    // script.
    ASSERT_EQ(rows.size(), levels->size());
    for (int i = 0; i < levels->size(); ++i) {
        SCOPED_TRACE(i);
        const RadiationLevel level = levels->at(i);
        const QJsonArray row = rows[i].toArray();
        // Compared exactly and not within a margin: the text must read back as the very same
        // double.
        EXPECT_EQ(row[0].toDouble(), level.timeStamp().value(sec));
        EXPECT_EQ(row[1].toDouble(), level.doseRate().value(uSvh));
        // The script hands an empty field on as null, which must not be confused with a dose of 0.
        if (level.accumulatedDose().isValid())
            EXPECT_EQ(row[2].toDouble(), level.accumulatedDose().value(uSv));
        else
            EXPECT_TRUE(row[2].isNull());
    }
    // One mrem is 10 µSv, so 3 mrem/h must be written as 30 µSv/h.
    EXPECT_EQ(rows.last().toArray()[1].toDouble(), 30.0);
}

// Each number is written with the fewest digits that read back as the same
// double, as Python's float() reads it.
TEST(RadiationExportTest, NumbersAreWrittenInTheirShortestForm)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // A third needs 16 digits. The sum 0.1 + 0.2 needs 17, because it is not the double nearest to
    // 0.3 and a shorter text would read back as another number. Whole numbers get no decimal
    // point.
    const Case cases[] = {
        {0.0268, "0.0268"},          {5, "5"},          {1.0 / 3, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "1e-07"},             {-2.5, "-2.5"},    {123456.75, "123456.75"},        {0, "0"},
    };
    Robot robot;
    TimeVector<RadiationLevel>* levels = robot.editRadiationLevel();
    // The same number goes into all three columns, so the time, dose rate and dose conversions are
    // each checked with every case.
    for (const Case& c : cases)
        levels->append(RadiationLevel(Time(c.value, sec, true), RadiationDoseRate(c.value, uSvh, true),
                                      RadiationDose(c.value, uSv, true)));
    const auto flight = makeFlight(FlightDescriptorData());
    flight->setRobot(&robot);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("radiation.csv"));
    // The task information is null here: the export has to work without one.
    ASSERT_TRUE(RadiationExporter::exportRadiationFile(path, flight.get(), {}));

    const QList<QByteArray> lines = contentOf(path).split('\n');
    const QJsonArray rows = readBack(QStringLiteral("csv"), path).value("rows").toArray();
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lines.value(i + 1).toStdString(), std::string(c.text) + ',' + c.text + ',' + c.text);
        for (const QJsonValue& field : rows[i].toArray())
            EXPECT_EQ(field.toDouble(), c.value);
    }
}

// The values go to the file as they are written, a piece at a time: the
// export's peak does not grow with the measurements beyond what the flight
// holds of them already.
TEST(RadiationExportTest, APeakThatDoesNotGrowWithTheMeasurements)
{
    if (veldratest::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's quarantine holds what is freed";
    QTemporaryDir dir;
    const int counts[] = {200000, 1000000};
    qint64 peaks[2] = {};
    qint64 sizes[2] = {};
    for (int run = 0; run < 2; ++run) {
        // Made anew in each round and destroyed at its end, after the flight that points to it, so
        // the small series is gone before the large one is built.
        Robot robot;
        TimeVector<RadiationLevel>* levels = robot.editRadiationLevel();
        for (int i = 0; i < counts[run]; ++i)
            levels->append(RadiationLevel(Time(0.1 * i + 1.0 / 3, sec, true),
                                          RadiationDoseRate(0.12 + std::sin(i) * 0.05, uSvh, true),
                                          RadiationDose(i * 0.0137, uSv, true)));
        const auto flight = makeFlight(FlightDescriptorData());
        flight->setRobot(&robot);
        const QString path = dir.filePath(QStringLiteral("radiation-%1.csv").arg(run));
        const TaskInfoPtr task(new TaskInfo);
        // Hands free heap memory back to the system. Otherwise the export could use memory left
        // over from building the series, and its peak would look smaller than it is.
        malloc_trim(0);
        peaks[run] = veldratest::peakAddedBy(
            [&] { EXPECT_TRUE(RadiationExporter::exportRadiationFile(path, flight.get(), task)); });
        sizes[run] = QFileInfo(path).size();
    }
    if (peaks[0] < 0 || peaks[1] < 0)
        GTEST_SKIP() << "this system does not let a process start a new peak of its memory";
    std::cout << "Radiation values of " << counts[0] << " and of " << counts[1] << " measurements ("
              << sizes[0] / 1048576.0 << " and " << sizes[1] / 1048576.0 << " MiB): peak +" << peaks[0] / 1048576.0
              << " MiB and +" << peaks[1] / 1048576.0 << " MiB" << std::endl;
    // The bound follows the files: the peak may grow by less than a quarter of what the larger
    // file has more. An export that gathered its whole text first would grow by at least the full
    // difference.
    EXPECT_LT(peaks[1] - peaks[0], (sizes[1] - sizes[0]) / 4);
}

TEST(RadiationExportTest, FailuresLeaveNoFile)
{
    QTemporaryDir dir;
    const auto noRobot = makeFlight(FlightDescriptorData());
    // Has no measurements. It serves the case that must fail on its folder alone and, at the end,
    // the export that succeeds with just a header.
    Robot robot;
    const auto flight = makeFlight(FlightDescriptorData());
    flight->setRobot(&robot);
    struct Case
    {
        const char* name;
        const Flight* flight;
        QString path;
    };
    const Case cases[] = {
        {"null flight", nullptr, dir.filePath("a.csv")},
        {"flight without robot", noRobot.get(), dir.filePath("b.csv")},
        {"folder that does not exist", flight.get(), dir.filePath("no/c.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskInfoPtr task(new TaskInfo);
        EXPECT_FALSE(RadiationExporter::exportRadiationFile(c.path, c.flight, task));
        EXPECT_EQ(task->result(), Tasks::Failure);
    }
    // Folders are listed as well, since a failed export must not create the missing folder "no"
    // either.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // No measurement: the header alone.
    ASSERT_TRUE(RadiationExporter::exportRadiationFile(dir.filePath("d.csv"), flight.get(), {}));
    EXPECT_EQ(contentOf(dir.filePath("d.csv")), "time_s,dose_rate_uSv_h,accumulated_dose_uSv\n");
}

} // namespace
