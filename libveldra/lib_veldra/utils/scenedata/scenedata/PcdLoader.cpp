#include "PcdLoader.h"

#include "Rotation_p.h"

#include <coretools/RegularFile.h>
#include <scenedata/LineLimit.h>
#include <scenedata/SceneDataLog.h>
#include <scenedata/TaskReporting.h>
#include <units/Time.h>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace korv {

namespace {

constexpr qsizetype PointFields = 4;
// The shortest point line: "0 0 0 0" and its line end.
constexpr quint64 ShortestPointLine = 8;

/// How the fourth number of a point line holds its packed colour 0x00RRGGBB:
/// in the bit pattern of a float (the header's type "F", or no type), or as
/// an unsigned ("U") or signed ("I") integer, as PCL writes a field "rgb" of
/// an integer type.
enum class ColorForm { FloatBits, Unsigned, Signed };

QColor colorFromBits(quint32 bits)
{
    return QColor(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}

/// The colour form the header's TYPE line gives the fourth field; the float
/// form for any other type or a line without a fourth type.
ColorForm colorFormOfTypeLine(QStringView line)
{
    qsizetype field = 0;
    for (const QStringView type : line.trimmed().tokenize(u' ', Qt::SkipEmptyParts)) {
        if (field++ < PointFields)
            continue;
        if (type == u"U")
            return ColorForm::Unsigned;
        if (type == u"I")
            return ColorForm::Signed;
        break;
    }
    return ColorForm::FloatBits;
}

/// The point of a line: at least four numbers separated by single spaces,
/// x, y and z as floats and the colour in the given form. False for any
/// other line.
bool pointOfLine(QStringView line, ColorForm form, const QQuaternion& rotation, ColoredDataPoint& point)
{
    float position[3] = {};
    quint32 colorBits = 0;
    qsizetype field = 0;
    // Fields are separated by single spaces: two spaces in a row make an empty
    // field, which is not a number.
    for (const QStringView text : line.tokenize(u' ')) {
        bool ok = false;
        if (field < 3) {
            position[field] = text.toFloat(&ok);
        } else if (form == ColorForm::Unsigned) {
            colorBits = text.trimmed().toUInt(&ok);
        } else if (form == ColorForm::Signed) {
            colorBits = quint32(text.trimmed().toInt(&ok));
        } else {
            const float value = text.toFloat(&ok);
            std::memcpy(&colorBits, &value, sizeof colorBits);
        }
        if (!ok)
            return false;
        if (++field == PointFields)
            break;
    }
    if (field < PointFields)
        return false;
    point = ColoredDataPoint(quaternion::rotate(rotation, QVector3D(position[0], position[1], position[2])),
                             colorFromBits(colorBits), 0.0f, Time(0.0, sec, true));
    return true;
}

/// A float as `QString::toFloat` reads a plain number: the whole text an
/// ASCII decimal number, finite, within float's range and not lost to zero.
/// False when the text is anything else (the general reader then decides).
bool plainFloat(const char* begin, const char* end, float& value)
{
    double number = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end || !std::isfinite(number)
        || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(number);
    return number == 0.0 || value != 0.0f;
}

template <typename Integer>
bool plainInteger(const char* begin, const char* end, quint32& bits)
{
    Integer number = 0;
    const auto [stop, error] = std::from_chars(begin, end, number, 10);
    if (error != std::errc() || stop != end)
        return false;
    bits = quint32(number);
    return true;
}

/// The position and packed colour of a plain line, as `pointOfLine` reads
/// them, straight from the line's bytes (without its line end): four fields
/// of plain ASCII numbers separated by single spaces, the line's end after
/// the fourth or a space and anything. False for any other line, which the
/// general reader then reads (or refuses): this reader never reads a line
/// otherwise than that one.
bool plainPointOfLine(const char* begin, const char* end, ColorForm form, float (&position)[3], quint32& colorBits)
{
    const char* field = begin;
    for (qsizetype index = 0; index < PointFields; ++index) {
        const char* stop = static_cast<const char*>(std::memchr(field, ' ', size_t(end - field)));
        if (!stop) {
            if (index != PointFields - 1)
                return false;
            stop = end;
        }
        bool ok = false;
        if (index < 3) {
            ok = plainFloat(field, stop, position[index]);
        } else if (form == ColorForm::Unsigned) {
            ok = plainInteger<quint32>(field, stop, colorBits);
        } else if (form == ColorForm::Signed) {
            ok = plainInteger<qint32>(field, stop, colorBits);
        } else {
            float value = 0.0f;
            ok = plainFloat(field, stop, value);
            std::memcpy(&colorBits, &value, sizeof colorBits);
        }
        if (!ok)
            return false;
        field = stop + 1;
    }
    return true;
}

/// The lines of a file read in large blocks, with no allocation per line.
/// Each line is given without its line feed, and a line that ends in "\r\n"
/// also without the carriage return, as `QIODevice::readLine` gives lines in
/// text mode; a lone "\r" stays in its line. A line longer than
/// `MaxTextLineLength` ends the reading (`tooLong`) as soon as its bytes
/// pass the bound: no more of it is read.
class LineReader
{
public:
    explicit LineReader(QFile& file)
        : m_file(file),
          m_buffer(size_t(qBound<qint64>(MinBlock, file.size() - file.pos() + 1, MaxBlock))),
          m_position(file.pos())
    {
    }

    /// The next line as [begin, end); false at the end of the file or at a
    /// line that is too long.
    bool next(const char*& begin, const char*& end)
    {
        constexpr size_t Bound = size_t(MaxTextLineLength);
        size_t searched = m_begin;
        for (;;) {
            const char* data = m_buffer.data();
            if (const void* feed = std::memchr(data + searched, '\n', m_end - searched)) {
                const char* stop = static_cast<const char*>(feed);
                begin = data + m_begin;
                end = stop != begin && stop[-1] == '\r' ? stop - 1 : stop;
                if (size_t(end - begin) > Bound)
                    return tooLongLine();
                take(size_t(stop + 1 - begin));
                return true;
            }
            // A "\r" may still wait for its "\n": one byte more than a line
            // holds is not too long yet.
            if (m_end - m_begin > Bound + 1)
                return tooLongLine();
            if (m_atEnd) {
                if (m_begin == m_end)
                    return false;
                if (m_end - m_begin > Bound)
                    return tooLongLine();
                begin = data + m_begin;
                end = data + m_end;
                take(m_end - m_begin);
                return true;
            }
            searched = m_end - m_begin;
            fill();
        }
    }

    /// Whether the reading ended at a line longer than the bound.
    bool tooLong() const { return m_tooLong; }
    /// The file position after the last line given.
    qint64 position() const { return m_position; }

private:
    // A block always holds a line at its bound with its line end, and more.
    static constexpr qint64 MinBlock = 2 * qint64(MaxTextLineLength);
    static constexpr qint64 MaxBlock = 1 << 20;

    bool tooLongLine()
    {
        m_tooLong = true;
        return false;
    }

    void take(size_t length)
    {
        m_begin += length;
        m_position += qint64(length);
    }

    /// Moves the unread bytes (less than a block: no line is longer) to the
    /// front and reads what follows.
    void fill()
    {
        const size_t kept = m_end - m_begin;
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, kept);
        m_begin = 0;
        m_end = kept;
        const qint64 read = m_file.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
        if (read <= 0)
            m_atEnd = true;
        else
            m_end += size_t(read);
    }

    QFile& m_file;
    std::vector<char> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    qint64 m_position;
    bool m_atEnd = false;
    bool m_tooLong = false;
};

/// The number of a header's "POINTS n" line; the largest number for one
/// beyond the range, nothing for a line that holds no number.
std::optional<quint64> pointsOfLine(const char* begin, const char* end)
{
    const char* number = begin + 6; // after "POINTS"
    while (number != end && (*number == ' ' || *number == '\t'))
        ++number;
    const char* stop = end;
    while (stop != number && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r'))
        --stop;
    quint64 value = 0;
    const auto [last, error] = std::from_chars(number, stop, value, 10);
    if (last != stop || number == stop)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<quint64>::max();
    if (error != std::errc())
        return std::nullopt;
    return value;
}

bool startsWith(const char* begin, const char* end, std::string_view prefix)
{
    return size_t(end - begin) >= prefix.size() && std::memcmp(begin, prefix.data(), prefix.size()) == 0;
}

bool appendAccepted(ColoredDataPoint& point, QList<ColoredDataPoint>& points, const PcdLoader::Predicate& predicate)
{
    if (predicate && !predicate(point))
        return false;
    points.append(point);
    return true;
}

} // namespace

QList<ColoredDataPoint> PcdLoader::decode(const QString& path, QSharedPointer<TaskInfo> info,
                                          const Predicate& predicate, const QQuaternion& rotation)
{
    QList<ColoredDataPoint> points;
    if (!decode(path, info, predicate, rotation, [&points](ColoredDataPoint& point) { points.append(point); }))
        points.clear();
    return points;
}

bool PcdLoader::decode(const QString& path, QSharedPointer<TaskInfo> info, const Predicate& predicate,
                       const QQuaternion& rotation, const PointSink& sink)
{
    if (!QFileInfo::exists(path)) {
        qCWarning(sceneDataLog) << "Point cloud does not exist:" << path;
        detail::reportFailure(info, tr("Could not open file %1").arg(path));
        return false;
    }
    // A point cloud may be of any size: what it holds is held against its
    // header, and no line is read past its bound.
    QFile file;
    QString error;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max(), &error)) {
        qCWarning(sceneDataLog).noquote() << "Could not open point cloud:" << error;
        detail::reportFailure(info, error);
        return false;
    }
    // Opened by its descriptor, the file no longer knows its name.
    bool whole = false;
    read(file, path, sink, info, predicate, rotation, &whole);
    return whole;
}

bool PcdLoader::parse(QFile& file, QList<ColoredDataPoint>& points, QSharedPointer<TaskInfo> info,
                      const Predicate& predicate, const QQuaternion& rotation)
{
    bool whole = false;
    const bool dataSeen = read(
        file, file.fileName(), [&points](ColoredDataPoint& point) { points.append(point); }, info, predicate,
        rotation, &whole);
    if (!whole)
        points.clear();
    return dataSeen;
}

bool PcdLoader::read(QFile& file, const QString& name, const PointSink& sink, QSharedPointer<TaskInfo> info,
                     const Predicate& predicate, const QQuaternion& rotation, bool* whole)
{
    *whole = false;
    const auto take = [&sink, &predicate](ColoredDataPoint& point) {
        if (!predicate || predicate(point))
            sink(point);
    };
    const qint64 size = file.size();
    bool dataSeen = false;
    bool pointSeen = false;
    ColorForm colorForm = ColorForm::FloatBits;
    std::optional<quint64> promised;
    quint64 lines = 0;
    QString refusal;
    const Time recorded(0.0, sec, true);
    // Lines are read as raw bytes; the reader itself gives "\r\n" as a line end.
    const bool textMode = file.isTextModeEnabled();
    file.setTextModeEnabled(false);
    LineReader reader(file);
    const char* begin = nullptr;
    const char* end = nullptr;
    while (reader.next(begin, end)) {
        // Most lines are plain points, read from their bytes; the others
        // take the general reader.
        float position[3] = {};
        quint32 colorBits = 0;
        if (!dataSeen && startsWith(begin, end, "DATA")) {
            dataSeen = true;
            const quint64 left = quint64(std::max<qint64>(0, size - reader.position()));
            if (promised && *promised > (left + 1) / ShortestPointLine) {
                refusal = tr("Could not read %1: its header announces %2 points, more than its %3 bytes of data "
                             "can hold")
                              .arg(name)
                              .arg(*promised)
                              .arg(left);
                break;
            }
        } else if (plainPointOfLine(begin, end, colorForm, position, colorBits)) {
            ColoredDataPoint point(quaternion::rotate(rotation, QVector3D(position[0], position[1], position[2])),
                                   colorFromBits(colorBits), 0.0f, recorded);
            pointSeen = true;
            take(point);
        } else if (ColoredDataPoint point; pointOfLine(QString::fromUtf8(begin, end - begin), colorForm, rotation, point)) {
            pointSeen = true;
            take(point);
        } else if (!dataSeen && startsWith(begin, end, "TYPE ")) {
            colorForm = colorFormOfTypeLine(QString::fromUtf8(begin, end - begin));
        } else if (!dataSeen && startsWith(begin, end, "POINTS")) {
            promised = pointsOfLine(begin, end);
        }
        if (detail::isProgressStep(lines++))
            detail::reportProgress(info, quint64(reader.position()), quint64(size));
    }
    file.setTextModeEnabled(textMode);
    if (reader.tooLong())
        refusal = lineTooLongText(name, lines + 1);
    if (!refusal.isEmpty()) {
        qCWarning(sceneDataLog).noquote() << refusal;
        detail::reportFailure(info, refusal);
        return false;
    }
    detail::reportProgress(info, quint64(size), quint64(size));
    if (!dataSeen && !pointSeen) {
        qCWarning(sceneDataLog) << "No DATA line and no point in point cloud:" << name;
        detail::reportFailure(info, tr("No point cloud data in file %1").arg(name));
        return false;
    }
    *whole = true;
    detail::reportSuccess(info);
    return dataSeen;
}

bool PcdLoader::parsePoint(const QString& line, QList<ColoredDataPoint>& points, const Predicate& predicate,
                           const QQuaternion& rotation)
{
    ColoredDataPoint point;
    return pointOfLine(line, ColorForm::FloatBits, rotation, point) && appendAccepted(point, points, predicate);
}

} // namespace korv
