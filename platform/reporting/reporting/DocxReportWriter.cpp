#include "reporting/DocxReportWriter.h"

#include "reporting/Logging_p.h"

#include <coretools/WholeFileWriter.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <missiondraw/AnnotationGraphics.h>
#include <robot/FlightInfo.h>
#include <robot/Robot.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <zip.h>

#include <deque>
#include <memory>



namespace korv {

Q_LOGGING_CATEGORY(reportingLog, "reporting.default")

namespace {

const QString documentPart = QStringLiteral("word/document.xml");
const QString relationsPart = QStringLiteral("word/_rels/document.xml.rels");
const QString typesPart = QStringLiteral("[Content_Types].xml");
const QString poisPlaceholder = QStringLiteral("{{points_of_interest}}");
constexpr qint64 PictureWidthEmu = 5760000; // 16 cm

struct PoiPicture
{
    QString name;
    QImage image;
    /// What the inspector noted, one text per paragraph after the name:
    /// "Criticality: <level>", then "Tags: <tags>" and "Comment: <comment>"
    /// when there are any.
    QStringList details;
};

struct Content
{
    QList<QPair<QString, QString>> values; // placeholder name, value
    QList<PoiPicture> pois;
    /// The names of the points shown without a picture, in order.
    QStringList withoutPicture;
};

struct Part
{
    QString name;
    QByteArray bytes;
};

// The flight's duration: the descriptor's, else the one its drone logged;
// invalid when neither is known.
Time durationOf(const Flight* flight, const FlightDescriptorData& data)
{
    if (data.duration().isValid())
        return data.duration();
    const Robot* robot = flight->robot();
    if (robot && robot->flight() && robot->flight()->duration().isValid())
        return robot->flight()->duration();
    return Time();
}

QString criticalityName(Criticality::Level level)
{
    switch (level) {
    case Criticality::None:
        return QStringLiteral("None");
    case Criticality::Low:
        return QStringLiteral("Low");
    case Criticality::Medium:
        return QStringLiteral("Medium");
    case Criticality::High:
        return QStringLiteral("High");
    case Criticality::Critical:
        return QStringLiteral("Critical");
    }
    return QString::number(int(level));
}

QStringList detailsOf(const IPointOfInterest* poi)
{
    QStringList details{QStringLiteral("Criticality: ") + criticalityName(poi->criticality())};
    if (!poi->tags().isEmpty())
        details << QStringLiteral("Tags: ") + poi->tags().join(QStringLiteral(", "));
    if (!poi->comment().isEmpty())
        details << QStringLiteral("Comment: ") + poi->comment();
    return details;
}

Content contentOf(const Flight* flight)
{
    Content content;
    const FlightDescriptorData data = flight->descriptor() ? flight->descriptor()->flight() : FlightDescriptorData();
    if (flight->pois()) {
        for (IPointOfInterest* poi : flight->pois()->pois()) {
            // Hidden on the 3D view or not, every point is reported.
            if (!poi)
                continue;
            PoiPicture entry{poi->name(), {}, detailsOf(poi)};
            for (ISnapshot* snapshot : poi->snapshots()) {
                if (snapshot && snapshot->picture() && !snapshot->picture()->resultingImage().isNull()) {
                    entry.image = snapshot->picture()->resultingImage().convertToFormat(QImage::Format_RGB32);
                    // As the point-of-interest export draws it: with its annotations.
                    PictureGraphics::drawAnnotations(entry.image, snapshot->picture()->annotations());
                    break;
                }
            }
            if (entry.image.isNull())
                content.withoutPicture.append(entry.name);
            content.pois.append(entry);
        }
    }
    const Time duration = durationOf(flight, data);
    content.values = {
        {QStringLiteral("flight_name"), data.flightName()},
        {QStringLiteral("inspection_name"), data.inspectionName()},
        {QStringLiteral("flight_date"),
         data.dateTime().isValid()
             ? QLocale::c().toString(data.dateTime().toLocalTime(), QStringLiteral("MMM. dd, yyyy hh:mm"))
             : QString()},
        {QStringLiteral("flight_duration"), duration.isValid() ? duration.toString(Time::Duration) : QString()},
        {QStringLiteral("poi_count"), QString::number(content.pois.size())},
    };
    return content;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// XML text of one run; a line feed becomes a line break.
QString runText(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>").arg(escaped(line));
    return lines.join(QStringLiteral("<w:br/>"));
}

bool readTemplate(const QString& path, QList<Part>& parts, QString& error)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        error = QStringLiteral("Could not open the report template %1").arg(path);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool ok = count > 0;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || stat.size > (zip_uint64_t(1) << 30)) {
            ok = false;
            break;
        }
        Part part{QString::fromUtf8(stat.name), QByteArray(qsizetype(stat.size), Qt::Uninitialized)};
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        ok = file && zip_fread(file, part.bytes.data(), stat.size) == zip_int64_t(stat.size);
        if (file)
            zip_fclose(file);
        parts.append(part);
    }
    zip_discard(archive);
    if (!ok)
        error = QStringLiteral("Could not read the report template %1").arg(path);
    return ok;
}

Part* find(QList<Part>& parts, const QString& name)
{
    for (Part& part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

QString fillValues(QString xml, const Content& content, bool escape)
{
    for (const auto& [name, value] : content.values)
        xml.replace(QStringLiteral("{{%1}}").arg(name), escape ? escaped(value) : value);
    return xml;
}

// The span of the paragraph ("<w:p>" or "<w:p ...>" to "</w:p>") holding the
// position; false when there is none.
bool paragraphAround(const QString& xml, qsizetype at, qsizetype& begin, qsizetype& end)
{
    static const QRegularExpression open(QStringLiteral("<w:p[ >]"));
    begin = -1;
    QRegularExpressionMatchIterator it = open.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            break;
        begin = m.capturedStart();
    }
    const qsizetype close = xml.indexOf(QStringLiteral("</w:p>"), at);
    if (begin < 0 || close < 0)
        return false;
    end = close + 6;
    return true;
}

QString pictureParagraph(int n, const QImage& image)
{
    const qint64 cx = PictureWidthEmu;
    const qint64 cy = image.width() > 0 ? PictureWidthEmu * image.height() / image.width() : 0;
    return QStringLiteral(
               "<w:p><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
               "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"%3\" name=\"Picture %3\"/>"
               "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"%3\" name=\"poi%3.jpg\"/><pic:cNvPicPr/></pic:nvPicPr>"
               "<pic:blipFill><a:blip r:embed=\"rIdPoi%3\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
               "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>")
        .arg(cx)
        .arg(cy)
        .arg(n);
}

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "JPEG", 90) ? bytes : QByteArray();
}

bool fillDocx(QList<Part>& parts, const Content& content, QString& error)
{
    Part* document = find(parts, documentPart);
    Part* relations = find(parts, relationsPart);
    Part* types = find(parts, typesPart);
    if (!document || !relations || !types) {
        error = QStringLiteral("The report template is not a document package");
        return false;
    }
    QString xml = fillValues(QString::fromUtf8(document->bytes), content, true);
    QString rels = QString::fromUtf8(relations->bytes);
    QString body;
    QList<Part> media;
    int n = 0;
    for (const PoiPicture& poi : content.pois) {
        body += QStringLiteral("<w:p><w:r><w:rPr><w:b/></w:rPr>%1</w:r></w:p>").arg(runText(poi.name));
        for (const QString& detail : poi.details)
            body += QStringLiteral("<w:p><w:r>%1</w:r></w:p>").arg(runText(detail));
        if (poi.image.isNull())
            continue;
        ++n;
        const QByteArray bytes = jpeg(poi.image);
        if (bytes.isEmpty()) {
            error = QStringLiteral("Could not encode the picture of %1").arg(poi.name);
            return false;
        }
        media.append(Part{QStringLiteral("word/media/poi%1.jpg").arg(n), bytes});
        body += pictureParagraph(n, poi.image);
        rels.replace(QStringLiteral("</Relationships>"),
                     QStringLiteral("<Relationship Id=\"rIdPoi%1\" Type=\"http://schemas.openxmlformats.org/"
                                    "officeDocument/2006/relationships/image\" Target=\"media/poi%1.jpg\"/>"
                                    "</Relationships>")
                         .arg(n));
    }
    const qsizetype at = xml.indexOf(poisPlaceholder);
    qsizetype begin = 0;
    qsizetype end = 0;
    if (at >= 0 && paragraphAround(xml, at, begin, end))
        xml.replace(begin, end - begin, body);
    QString typesXml = QString::fromUtf8(types->bytes);
    if (n > 0 && !typesXml.contains(QStringLiteral("Extension=\"jpg\"")))
        typesXml.replace(QStringLiteral("</Types>"),
                         QStringLiteral("<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/></Types>"));
    document->bytes = xml.toUtf8();
    relations->bytes = rels.toUtf8();
    types->bytes = typesXml.toUtf8();
    parts.append(media);
    return true;
}

// Builds the package in memory through libzip, then writes it whole.
bool writeDocx(const QString& path, const QList<Part>& parts, const TaskInfoPtr& info, QString& error)
{
    const auto failed = [&](const QString& why) {
        error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    };
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* package = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    zip_t* archive = package ? zip_open_from_source(package, ZIP_TRUNCATE, &zipError) : nullptr;
    if (!archive) {
        const QString why = QString::fromUtf8(zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        if (package)
            zip_source_free(package);
        return failed(why);
    }
    zip_error_fini(&zipError);
    // Kept past the archive's closing, to be read back.
    zip_source_keep(package);
    const std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> owned(package, zip_source_free);
    for (const Part& part : parts) {
        zip_source_t* source = zip_source_buffer(archive, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
        if (!source || zip_file_add(archive, part.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            const QString why = QString::fromUtf8(zip_strerror(archive));
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return failed(why);
        }
    }
    if (info && info->isAbortRequested()) {
        zip_discard(archive);
        return false;
    }
    if (zip_close(archive) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return failed(why);
    }
    QByteArray bytes;
    if (zip_source_open(package) == 0) {
        if (zip_source_seek(package, 0, SEEK_END) == 0) {
            const zip_int64_t size = zip_source_tell(package);
            if (size >= 0 && zip_source_seek(package, 0, SEEK_SET) == 0) {
                bytes.resize(qsizetype(size));
                if (zip_source_read(package, bytes.data(), zip_uint64_t(size)) != size)
                    bytes.clear();
            }
        }
        zip_source_close(package);
    }
    if (bytes.isEmpty())
        return failed(QStringLiteral("the package could not be built"));
    QString why;
    return WholeFileWriter::writeFile(path, bytes, &why) || failed(why);
}

// The template's paragraphs as plain text, placeholders filled; the
// points-of-interest paragraph is marked by an empty entry.
QStringList templateParagraphs(const QList<Part>& parts, const Content& content)
{
    QStringList paragraphs;
    for (const Part& part : parts) {
        if (part.name != documentPart)
            continue;
        const QString xml = QString::fromUtf8(part.bytes);
        static const QRegularExpression paragraph(QStringLiteral("<w:p[ >].*?</w:p>"),
                                                  QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression run(QStringLiteral("<w:t(?: [^>]*)?>(.*?)</w:t>"));
        QRegularExpressionMatchIterator it = paragraph.globalMatch(xml);
        while (it.hasNext()) {
            const QString p = it.next().captured(0);
            QString text;
            QRegularExpressionMatchIterator r = run.globalMatch(p);
            while (r.hasNext())
                text += r.next().captured(1);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            paragraphs << (text.contains(poisPlaceholder) ? QString() : fillValues(text, content, false));
        }
    }
    return paragraphs;
}

// The pdf's page: A4 at 150 dots per inch, 2 cm margins, the page number
// below the text at the right.
constexpr int PdfResolution = 150;
constexpr double PdfMarginCm = 2.0;
// A point's picture is shown at most this wide and this high (in the
// document's pixels, 600 being about 16 cm), at its own aspect ratio: with its
// heading and details it fits one page.
constexpr double PdfPictureWidth = 600;
constexpr double PdfPictureHeight = 680;

QSizeF shownSize(const QSize& image)
{
    if (image.isEmpty())
        return {};
    return QSizeF(image).scaled(PdfPictureWidth, PdfPictureHeight, Qt::KeepAspectRatio);
}

/// The blocks of one point in the document: its heading to its picture, or
/// to its last detail when it has none.
struct PointBlocks
{
    int first = 0;
    int last = 0;
};

/// Where a point would be cut across two pages, moves its heading to the
/// next page, so the point (heading, details, picture) is read on one page;
/// a point taller than a page stays where it is. The document is paginated.
void keepPointsTogether(QTextDocument& document, const QList<PointBlocks>& points)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const qreal pageHeight = document.pageSize().height();
    for (const PointBlocks& point : points) {
        const QTextBlock first = document.findBlockByNumber(point.first);
        const QTextBlock last = document.findBlockByNumber(point.last);
        if (!first.isValid() || !last.isValid())
            continue;
        const qreal top = layout->blockBoundingRect(first).top();
        const qreal bottom = layout->blockBoundingRect(last).bottom();
        const bool cut = int(top / pageHeight) != int((bottom - 1) / pageHeight);
        if (!cut || bottom - top > pageHeight)
            continue;
        QTextCursor cursor(first);
        QTextBlockFormat format = first.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }
}

bool writePdf(const QString& path, const QList<Part>& parts, const Content& content, const TaskInfoPtr& info,
              QString& error)
{
    QTextDocument document;
    QString html;
    QList<PointBlocks> points;
    int blocks = 0;
    int n = 0;
    for (const QString& paragraph : templateParagraphs(parts, content)) {
        if (!paragraph.isEmpty()) {
            html += QStringLiteral("<p>%1</p>").arg(escaped(paragraph));
            ++blocks;
            continue;
        }
        // One block each: the heading, every detail (its line feeds are
        // line breaks) and the picture.
        for (const PoiPicture& poi : content.pois) {
            PointBlocks point{blocks, blocks};
            html += QStringLiteral("<h3>%1</h3>").arg(escaped(poi.name));
            for (const QString& detail : poi.details) {
                const QString text = escaped(detail).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
                html += QStringLiteral("<p>%1</p>").arg(text);
            }
            blocks += 1 + int(poi.details.size());
            if (!poi.image.isNull()) {
                const QString name = QStringLiteral("poi%1").arg(++n);
                document.addResource(QTextDocument::ImageResource, QUrl(name), poi.image);
                const QSizeF shown = shownSize(poi.image.size());
                html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"/></p>")
                            .arg(name)
                            .arg(shown.width(), 0, 'f', 2)
                            .arg(shown.height(), 0, 'f', 2);
                ++blocks;
            }
            point.last = blocks - 1;
            points.append(point);
        }
    }
    document.setHtml(html);
    WholeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    bool aborted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        writer.setResolution(PdfResolution);
        writer.setCreator(QStringLiteral("Veldra"));
        QPainter painter(&writer);
        if (!painter.isActive()) {
            error = QStringLiteral("Could not write %1: %2")
                        .arg(path, file.failed() ? file.errorString() : QStringLiteral("the pdf cannot be made"));
            return false;
        }
        // Laid out in the writer's dots, in pages of the text's area.
        const qreal margin = PdfMarginCm / 2.54 * PdfResolution;
        const QRectF text(margin, margin, writer.width() - 2 * margin, writer.height() - 2 * margin);
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        document.setPageSize(text.size());
        keepPointsTogether(document, points);
        const QFontMetricsF metrics(document.defaultFont(), &writer);
        for (int page = 0; page < document.pageCount() && !aborted; ++page) {
            if (page > 0)
                writer.newPage();
            const QRectF view(0, page * text.height(), text.width(), text.height());
            painter.save();
            painter.translate(text.left(), text.top() - view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
            const QString number = QString::number(page + 1);
            painter.setFont(document.defaultFont());
            painter.drawText(QPointF(text.right() - metrics.horizontalAdvance(number),
                                     text.bottom() + metrics.ascent() + 5.0 * PdfResolution / 72),
                             number);
            aborted = info && info->isAbortRequested();
        }
    }
    if (aborted || (info && info->isAbortRequested())) {
        file.cancel();
        return false;
    }
    if (!file.commit()) {
        error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool DocxReportWriter::write(const Flight* flight, const QString& templatePath, const QString& path,
                             const TaskInfoPtr& info)
{
    QString error;
    bool ok = false;
    QStringList withoutPicture;
    if (!flight) {
        error = QStringLiteral("No flight to report");
    } else if (path.isEmpty()) {
        error = QStringLiteral("No path to write the report to");
    } else {
        const Content content = contentOf(flight);
        withoutPicture = content.withoutPicture;
        QList<Part> parts;
        if (info)
            info->setProgress(0, 2);
        if (readTemplate(templatePath, parts, error)) {
            if (info)
                info->setProgress(1, 2);
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                ok = fillDocx(parts, content, error) && writeDocx(path, parts, info, error);
            else if (find(parts, documentPart))
                ok = writePdf(path, parts, content, info, error);
            else
                error = QStringLiteral("The report template is not a document package");
        }
    }
    if (!ok && info && info->isAbortRequested() && error.isEmpty())
        return false;
    if (!ok) {
        qCWarning(reportingLog).noquote() << error;
        if (info)
            info->setFailed(error);
        return false;
    }
    if (info) {
        info->setProgress(2, 2);
        info->setSucceeded(PointOfInterestManager::withoutPictureText(withoutPicture));
    }
    return true;
}

} // namespace korv
