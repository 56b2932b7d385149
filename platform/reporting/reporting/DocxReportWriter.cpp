#include "reporting/DocxReportWriter.h"

#include "reporting/Logging_p.h"

#include <coretools/WholeFileWriter.h>

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/IPicture.h>
#include <mission/IPointOfInterest.h>
#include <mission/ISnapshot.h>
#include <missiondraw/ShownPicture.h>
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

#include <cerrno>
#include <cstring>
#include <functional>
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
    /// As the screen shows it; decoded only when the report is written,
    /// one picture at a time. Null for a point without picture.
    ShownPicture picture;
    /// What the inspector noted, one text per paragraph after the name:
    /// "Criticality: <level>", then "Tags: <tags>" and "Comment: <comment>"
    /// when there are any.
    QStringList details;
};

struct Content
{
    QList<QPair<QString, QString>> values; // placeholder name, value
    QList<PoiPicture> pois;
    /// The names of the points shown without a picture, in order (those
    /// whose picture cannot be decoded join them as the report is written).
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
                const IPicture* picture = snapshot ? snapshot->picture() : nullptr;
                // As the point-of-interest export draws it: with its colours
                // and its annotations. Nothing is decoded here.
                if (picture && !picture->source().isNull() && picture->source().refusal().isEmpty()) {
                    entry.picture = ShownPicture(*picture);
                    break;
                }
            }
            if (entry.picture.isNull())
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

QString pictureParagraph(int n, const QSize& size)
{
    const qint64 cx = PictureWidthEmu;
    const qint64 cy = size.width() > 0 ? PictureWidthEmu * size.height() / size.width() : 0;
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

/// A part of the package that libzip reads as it writes the package: made
/// then (`make`, which answers false to stop the writing: an abort), and
/// dropped once written. So the package's pictures are decoded, encoded and
/// written one after the other, never held together.
struct LazyPart
{
    explicit LazyPart(std::function<bool(QByteArray&)> maker) : make(std::move(maker)) { zip_error_init(&error); }
    ~LazyPart() { zip_error_fini(&error); }

    std::function<bool(QByteArray&)> make;
    QByteArray bytes;
    /// Its size once made; -1 before.
    qint64 size = -1;
    bool held = false;
    qint64 read = 0;
    zip_error_t error;
};

/// libzip's callback of a `LazyPart` (a read source of unknown size until
/// made: libzip asks for its size just before it reads it).
zip_int64_t lazyPartCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* part = static_cast<LazyPart*>(state);
    const auto made = [part] {
        if (part->held || part->size >= 0) {
            if (!part->held && part->size > 0) {
                // Read again after it was dropped: made again.
                part->size = -1;
            } else {
                return true;
            }
        }
        if (!part->make(part->bytes)) {
            zip_error_set(&part->error, ZIP_ER_CANCELLED, 0);
            return false;
        }
        part->size = part->bytes.size();
        part->held = true;
        return true;
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &part->error);
        if (!stat || (part->size < 0 && !made()))
            return -1;
        zip_stat_init(stat);
        stat->valid |= ZIP_STAT_SIZE;
        stat->size = zip_uint64_t(part->size);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
        if (!made())
            return -1;
        part->read = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = qMin(qint64(length), part->size - part->read);
        if (n > 0)
            std::memcpy(data, part->bytes.constData() + part->read, size_t(n));
        part->read += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        part->bytes = QByteArray();
        part->held = false;
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_FREE:
        delete part;
        return 0;
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

/// The package's file, written by libzip through `WholeFileWriter` (whole
/// or not at all), never held in memory.
struct PackageFile
{
    explicit PackageFile(const QString& path) : file(path) { zip_error_init(&error); }
    ~PackageFile() { zip_error_fini(&error); }

    WholeFileWriter file;
    zip_error_t error;
    /// The writer's words for what failed.
    QString why;
};

/// libzip's callback of a `PackageFile`: a new archive (nothing to read),
/// written from its start.
zip_int64_t packageFileCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* out = static_cast<PackageFile*>(state);
    const auto failed = [out](int code) {
        if (out->why.isEmpty())
            out->why = out->file.errorString();
        zip_error_set(&out->error, code, 0);
        return zip_int64_t(-1);
    };
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
        // There is no archive to read yet: a new one is made (libzip takes
        // a read that finds no file, as a file's source answers, for that).
        zip_error_set(&out->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
        return out->file.open(QIODevice::WriteOnly) ? 0 : failed(ZIP_ER_OPEN);
    case ZIP_SOURCE_WRITE: {
        const qint64 written = out->file.write(static_cast<const char*>(data), qint64(length));
        return written == qint64(length) ? written : failed(ZIP_ER_WRITE);
    }
    case ZIP_SOURCE_TELL_WRITE:
        return out->file.pos();
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t offset = zip_source_seek_compute_offset(
            zip_uint64_t(out->file.pos()), zip_uint64_t(out->file.size()), data, length, &out->error);
        if (offset < 0)
            return -1;
        return out->file.seek(offset) ? 0 : failed(ZIP_ER_SEEK);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return out->file.commit() ? 0 : failed(ZIP_ER_WRITE);
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        out->file.cancel();
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out->error, data, length);
    case ZIP_SOURCE_FREE:
        // Owned by the writer of the report.
        return 0;
    default:
        zip_error_set(&out->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

/// Writes the package: the points' pictures first, each decoded, drawn,
/// encoded and written in turn (`LazyPart`), then the template's parts, the
/// document, its relationships and the content types made once the
/// pictures are written (a picture that cannot be decoded is left out of
/// the document and its point joins `withoutPicture`). The package goes
/// straight to its file through `WholeFileWriter`.
bool writeDocx(const QString& path, const QList<Part>& parts, const Content& content, const TaskInfoPtr& info,
               QStringList& withoutPicture, QString& error)
{
    const auto failedWith = [&](const QString& why) {
        error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    };
    const Part* documentTemplate = nullptr;
    const Part* relationsTemplate = nullptr;
    const Part* typesTemplate = nullptr;
    for (const Part& part : parts) {
        if (part.name == documentPart)
            documentTemplate = &part;
        else if (part.name == relationsPart)
            relationsTemplate = &part;
        else if (part.name == typesPart)
            typesTemplate = &part;
    }
    if (!documentTemplate || !relationsTemplate || !typesTemplate) {
        error = QStringLiteral("The report template is not a document package");
        return false;
    }

    PackageFile out(path);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t* package = zip_source_function_create(packageFileCallback, &out, &openError);
    zip_t* archive = package ? zip_open_from_source(package, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!archive) {
        const QString why = QString::fromUtf8(zip_error_strerror(&openError));
        zip_error_fini(&openError);
        if (package)
            zip_source_free(package);
        return failedWith(why);
    }
    zip_error_fini(&openError);

    // The number of each point's picture (1, 2, ...), 0 for none; and which
    // of them could be written.
    QList<int> numbers;
    int pictures = 0;
    for (const PoiPicture& poi : content.pois)
        numbers.append(poi.picture.isNull() ? 0 : ++pictures);
    auto written = std::make_shared<QList<bool>>(content.pois.size(), false);
    int done = 0;

    const auto add = [&](const QString& name, std::function<bool(QByteArray&)> make, bool stored) {
        auto* part = new LazyPart(std::move(make));
        zip_source_t* source = zip_source_function(archive, lazyPartCallback, part);
        if (!source) {
            delete part;
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // Pictures are compressed already.
        return !stored || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    };
    const auto fixed = [](const QByteArray& bytes) {
        return [bytes](QByteArray& made) {
            made = bytes;
            return true;
        };
    };
    bool added = true;
    for (qsizetype i = 0; added && i < content.pois.size(); ++i) {
        if (numbers[i] == 0)
            continue;
        added = add(QStringLiteral("word/media/poi%1.jpg").arg(numbers[i]),
                    [&, i](QByteArray& made) {
                        if (info && info->isAbortRequested())
                            return false;
                        made = jpeg(content.pois[i].picture.exported());
                        (*written)[i] = !made.isEmpty();
                        if (made.isEmpty()) {
                            qCWarning(reportingLog).noquote() << "Picture of" << content.pois[i].name
                                                              << "left out of the report: it cannot be read";
                            withoutPicture.append(content.pois[i].name);
                        }
                        if (info)
                            info->setProgress(quint64(++done), quint64(pictures) + 1);
                        return true;
                    },
                    true);
    }
    for (qsizetype p = 0; added && p < parts.size(); ++p) {
        const Part& part = parts[p];
        if (&part == documentTemplate) {
            added = add(part.name, [&, written](QByteArray& made) {
                QString xml = fillValues(QString::fromUtf8(documentTemplate->bytes), content, true);
                QString body;
                for (qsizetype i = 0; i < content.pois.size(); ++i) {
                    const PoiPicture& poi = content.pois[i];
                    body += QStringLiteral("<w:p><w:r><w:rPr><w:b/></w:rPr>%1</w:r></w:p>").arg(runText(poi.name));
                    for (const QString& detail : poi.details)
                        body += QStringLiteral("<w:p><w:r>%1</w:r></w:p>").arg(runText(detail));
                    if ((*written)[i])
                        body += pictureParagraph(numbers[i], poi.picture.size());
                }
                const qsizetype at = xml.indexOf(poisPlaceholder);
                qsizetype begin = 0;
                qsizetype end = 0;
                if (at >= 0 && paragraphAround(xml, at, begin, end))
                    xml.replace(begin, end - begin, body);
                made = xml.toUtf8();
                return true;
            }, false);
        } else if (&part == relationsTemplate) {
            added = add(part.name, [&, written](QByteArray& made) {
                QString rels = QString::fromUtf8(relationsTemplate->bytes);
                for (qsizetype i = 0; i < content.pois.size(); ++i) {
                    if (!(*written)[i])
                        continue;
                    rels.replace(QStringLiteral("</Relationships>"),
                                 QStringLiteral("<Relationship Id=\"rIdPoi%1\" Type=\"http://schemas.openxmlformats.org/"
                                                "officeDocument/2006/relationships/image\" Target=\"media/poi%1.jpg\"/>"
                                                "</Relationships>")
                                     .arg(numbers[i]));
                }
                made = rels.toUtf8();
                return true;
            }, false);
        } else if (&part == typesTemplate) {
            added = add(part.name, [&, written](QByteArray& made) {
                QString types = QString::fromUtf8(typesTemplate->bytes);
                if (written->contains(true) && !types.contains(QStringLiteral("Extension=\"jpg\"")))
                    types.replace(QStringLiteral("</Types>"),
                                  QStringLiteral("<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/></Types>"));
                made = types.toUtf8();
                return true;
            }, false);
        } else {
            added = add(part.name, fixed(part.bytes), false);
        }
    }
    if (!added) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return failedWith(why);
    }
    if (zip_close(archive) != 0) {
        const bool aborted = info && info->isAbortRequested();
        const QString why = out.why.isEmpty() ? QString::fromUtf8(zip_strerror(archive)) : out.why;
        zip_discard(archive);
        out.file.cancel();
        return aborted ? false : failedWith(why);
    }
    return true;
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

/// The report's text laid out for the pdf. Its pictures ("poi<n>") are not
/// held as the document's resources: each is made when a page that shows it
/// is drawn (`ShownPicture::exported`) and dropped once drawn, so the pdf
/// holds one picture at a time however many points there are.
class PdfDocument : public QTextDocument
{
public:
    /// Makes picture "poi<n>" from the n-th of `pictures`; a point whose
    /// picture cannot be decoded joins `withoutPicture` (once).
    PdfDocument(const QList<const PoiPicture*>& pictures, QStringList& withoutPicture)
        : m_pictures(pictures), m_withoutPicture(withoutPicture)
    {
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        static const QRegularExpression picture(QStringLiteral("^poi(\\d+)$"));
        const QRegularExpressionMatch match = picture.match(name.toString());
        const qsizetype n = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (type != QTextDocument::ImageResource || n < 1 || n > m_pictures.size())
            return QVariant();
        const PoiPicture* poi = m_pictures[n - 1];
        const QImage image = poi->picture.exported();
        if (image.isNull() && !m_withoutPicture.contains(poi->name)) {
            qCWarning(reportingLog).noquote() << "Picture of" << poi->name
                                              << "left out of the report: it cannot be read";
            m_withoutPicture.append(poi->name);
        }
        return image;
    }

private:
    QList<const PoiPicture*> m_pictures;
    QStringList& m_withoutPicture;
};

bool writePdf(const QString& path, const QList<Part>& parts, const Content& content, const TaskInfoPtr& info,
              QStringList& withoutPicture, QString& error)
{
    QList<const PoiPicture*> pictures;
    for (const PoiPicture& poi : content.pois) {
        if (!poi.picture.isNull())
            pictures.append(&poi);
    }
    PdfDocument document(pictures, withoutPicture);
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
            if (!poi.picture.isNull()) {
                const QString name = QStringLiteral("poi%1").arg(++n);
                const QSizeF shown = shownSize(poi.picture.size());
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
            if (info)
                info->setProgress(quint64(page + 1), quint64(document.pageCount()) + 1);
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
            info->setProgress(0, 1);
        if (readTemplate(templatePath, parts, error)) {
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                ok = writeDocx(path, parts, content, info, withoutPicture, error);
            else if (find(parts, documentPart))
                ok = writePdf(path, parts, content, info, withoutPicture, error);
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
        info->setProgress(1, 1);
        info->setSucceeded(PointOfInterestManager::withoutPictureText(withoutPicture));
    }
    return true;
}

} // namespace korv
