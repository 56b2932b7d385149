/*
 * Turns a settings map into INI text and back, and registers both directions with QSettings as the
 * format of "conf" files. On writing, toText groups the keys by section, variantText gives each
 * value a text form and appendValue escapes it. On reading, nextLine cuts out logical lines,
 * unescapedValue resolves quotes and escapes, and textVariant or listVariant rebuilds the types.
 * The two halves mirror each other, so a change to an escape, an "@" form or a stream version on
 * one side needs its counterpart on the other. The size bound and the check for a regular file sit
 * in the QSettings callbacks, not in toText and fromText.
 */
#include <settings/IniSettingsFormat.h>

#include "settings/SettingsLogging_p.h"

#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>
#include <settings/SettingsFiles.h>

#include <QDataStream>
#include <QDateTime>
#include <QFileDevice>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <limits>

namespace korv {

namespace {

#ifdef Q_OS_WIN
// Used for writing alone: nextLine takes "\r", "\n" or both as a line end, so a file written on
// one system reads on another.
const char* const LineEnd = "\r\n";
#else
const char* const LineEnd = "\n";
#endif

// Gives -1 for anything but a hex digit. The reader ends an escape on that answer, and the writer
// uses it to see whether the next character must be escaped as well.
int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octValue(char16_t c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Looks at the lowest four bits alone, so callers may pass a shifted value without masking it.
char upperHex(uint value)
{
    return "0123456789ABCDEF"[value & 0xf];
}

// ------------------------------------------------------------------ writing

/// A key or section name: letters, digits, "_", "-" and "." as they are,
/// "/" as "\", other characters as %XX or %UXXXX.
void appendKey(const QString& key, QByteArray& out)
{
    // Goes by UTF-16 unit, so a character outside the basic plane becomes two escapes: U+1F600 is
    // written "%UD83D%UDE00" and joins up again on reading. A space becomes "%20" and U+20AC
    // becomes "%U20AC".
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        // A real backslash falls to the %XX branch as "%5C", so a "\" in the file can stand for
        // "/" without doubt.
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xff) {
            out += '%';
            out += upperHex(ch >> 4);
            out += upperHex(ch);
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += upperHex(ch >> shift);
        }
    }
}

/// A value as text: strings and numbers as they read ("@" doubled in front,
/// a string holding a null character in "@String()"),
/// byte arrays, rectangles, sizes and points in their "@" forms, anything
/// else as its data stream.
QString variantText(const QVariant& value)
{
    const int type = value.metaType().id();
    switch (type) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    // Latin-1 maps each byte to the character of the same number, so any byte survives the way
    // through QString.
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')');
    // These types leave no mark of their own in the text: the number 42 is written "42" and comes
    // back as a string, which QVariant converts when asked for an int.
    case QMetaType::QKeySequence:
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        // Comes before the "@" is doubled, because textVariant takes what stands between the
        // brackets of "@String()" as it is.
        if (text.contains(QChar::Null))
            return QLatin1String("@String(") + text + QLatin1Char(')');
        // "@home" becomes "@@home", so that the reader does not look for a typed form; textVariant
        // takes the extra "@" off again.
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    // The numbers are separated by spaces, as in "@Rect(1 2 30 40)": commas would force quotes
    // around the value.
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QString::asprintf("@Size(%d %d)", s.width(), s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        const bool dateTime = type == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // The data does not record its stream version, so the tag in front has to tell it.
            // textVariant pairs the same tags with the same versions; changing one alone makes
            // stored values unreadable.
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
    }
    }
}

/// A value's text, escaped, and quoted where it holds ";", "," or "=" or
/// begins or ends with a space. The "@" forms that carry bytes keep them as
/// Latin-1, escaping those above 0x7E; other text is UTF-8.
void appendValue(const QString& text, QByteArray& out)
{
    // The buffer already holds the key, the "=" and any earlier list items, so the quoting below
    // must look at this value's part alone.
    const qsizetype start = out.size();
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                        || text.startsWith(QLatin1String("@DateTime(")));
    // One encoder serves the whole text because it keeps state: the two halves of a surrogate pair
    // arrive in separate calls and come out as one UTF-8 sequence.
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    bool quote = false;
    // After a numeric escape a hex digit would be read as part of it.
    bool escapeHexDigit = false;
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        // Outside quotes a ";" would end the line in nextLine and a "," would split the value into
        // a list in unescapedValue.
        if (ch == ';' || ch == ',' || ch == '=')
            quote = true;
        // The flag stays set here, since this digit is now a numeric escape itself. The character
        // 1 followed by "AB" is written "\x1\x41\x42"; a plain "\x1AB" would read back as the one
        // character 0x1AB.
        if (escapeHexDigit && hexValue(ch) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            // The reader takes "\0" as the start of an octal number, so a "7" right after it must
            // not stand plain.
            escapeHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // In the byte forms each character is one byte, and those from 0x7F up are written as
            // numbers: 0xE9 becomes "\xe9". In UTF-8 text they go through the encoder instead.
            if (ch <= 0x1f || (ch >= 0x7f && !utf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeHexDigit = true;
            } else if (utf8) {
                out += QByteArray(toUtf8(QStringView(&c, 1)));
            } else {
                out += char(ch);
            }
        }
    }
    // The reader drops blanks around an unquoted value. Tabs are already "\t" by now, so spaces
    // are what is left to protect. The size check keeps an empty text from being judged by the
    // byte before it.
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Each item is escaped and quoted by itself, so the items "a" and "b,c" give: a, "b,c". The space
// after each comma is skipped on reading.
void appendList(const QVariantList& values, QByteArray& out)
{
    // An empty list reads back as no value, which gives an empty list.
    if (values.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i != 0)
            out += ", ";
        appendValue(variantText(values.at(i)), out);
    }
}

// ------------------------------------------------------------------ reading

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// One logical line: where it starts, its length and its first "=" outside
/// quotes (-1 when none), in the whole text. Comment lines (";") are passed
/// over, an escaped line end continues the line, and a ";" outside quotes
/// ends it.
struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
};

// Starts at "pos" and leaves it on the byte that ended the line, not after it. The next call skips
// a line end as a blank and takes a ";" as the start of a comment: of "a=1;note" and then "b=2",
// the first call gives "a=1" and the second "b=2". False means that the text is used up.
bool nextLine(QByteArrayView data, qsizetype& pos, Line& line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && isSpace(data.at(start)))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            // The first "=" counts, so "a=b=c" is the key "a" with the value "b=c".
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // Within quotes this is not reached, and a line end there stays part of the value.
                --i;
                break;
            }
        } else if (c == '\\') {
            // The character after a backslash is passed over unseen, so an escaped quote does not
            // open or close anything. An escaped line end of two characters is passed over as one.
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ";" in first place makes the line a comment. The start moves past it and the
            // blanks after it, so the same call goes on to the next line with content.
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

QString unescapedKey(QByteArrayView key)
{
    // Decoded as UTF-8 first, so names typed by hand with other letters are read as well;
    // appendKey itself writes plain ASCII.
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    result.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != QLatin1Char('%') || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        // For "a%20b" the digits start at 2 and are two long, giving 0x20, and reading goes on at
        // 4. After "%U" they start one later and are four long.
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (decoded.at(i + 1) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        // The length is checked first because sliced() must stay within the string. When the
        // digits are cut short or are not hex, the "%" is kept as text and reading goes on right
        // after it, so "50%zz" stays as it is.
        bool ok = first + digits <= size;
        const ushort code = ok ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// Nothing before the limit is touched. The caller sets it after an escape or a closing quote, so
// blanks written that way are kept while plain ones at the end go.
void chopTrailingSpaces(QString& text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
}

/// A value's text: quotes and escapes resolved. Answers whether it was a
/// list (commas outside quotes), whose items are then in `list`.
bool unescapedValue(QByteArrayView str, QString& text, QStringList& list)
{
    // Must cover the named escapes that appendValue writes. "\0" is left out because it is read as
    // an octal number.
    static constexpr char codes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                        {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    enum State { SkipSpaces, Normal, HexEscape, OctEscape, End };
    const qsizetype size = str.size();
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    bool isList = false;
    bool inQuotes = false;
    // Set once the current item has had a quote, which keeps its trailing blanks; cleared at each
    // comma.
    bool quoted = false;
    char16_t escaped = 0;
    qsizetype i = 0;
    // Trailing blanks after this point are dropped from an unquoted item.
    qsizetype chopLimit = 0;
    State state = SkipSpaces;
    // Enters the plain state and marks the text so far as protected from chopping.
    const auto normal = [&] {
        chopLimit = text.size();
        state = Normal;
    };
    while (state != End) {
        switch (state) {
        case SkipSpaces:
            while (i < size && (str.at(i) == ' ' || str.at(i) == '\t'))
                ++i;
            normal();
            break;
        case Normal: {
            if (i >= size) {
                if (!quoted)
                    chopTrailingSpaces(text, chopLimit);
                state = End;
                break;
            }
            const char c = str.at(i);
            if (c == '\\') {
                // A single backslash at the very end is dropped.
                if (++i >= size) {
                    state = End;
                    break;
                }
                const char e = str.at(i++);
                const auto code = std::find_if(std::begin(codes), std::end(codes),
                                               [e](const char(&pair)[2]) { return pair[0] == e; });
                if (code != std::end(codes)) {
                    text += QLatin1Char((*code)[1]);
                    normal();
                    break;
                }
                // With no hex digit after it, "\x" is dropped and the text after it is read as
                // plain.
                if (e == 'x') {
                    escaped = 0;
                    if (i >= size) {
                        state = End;
                        break;
                    }
                    if (hexValue(uchar(str.at(i))) >= 0) {
                        state = HexEscape;
                        break;
                    }
                } else if (octValue(uchar(e)) >= 0) {
                    // The first octal digit is already part of the number, while after "\x" the
                    // number starts at 0.
                    escaped = char16_t(octValue(uchar(e)));
                    state = OctEscape;
                    // An escaped line end adds nothing and so joins the two lines. Other unknown
                    // escapes reach the same end: backslash and character both vanish.
                    break;
                } else if ((e == '\n' || e == '\r') && i < size) {
                    const char after = str.at(i);
                    if ((after == '\n' || after == '\r') && after != e)
                        ++i;
                }
                chopLimit = text.size();
            } else if (c == '"') {
                // The quote itself is not kept. Blanks after a closing quote are skipped, and text
                // after them is added to the same item.
                ++i;
                quoted = true;
                inQuotes = !inQuotes;
                if (!inQuotes)
                    state = SkipSpaces;
            } else if (c == ',' && !inQuotes) {
                // Ends an item, and the first comma is what makes the value a list. For: a, "b,c"
                // the items are "a" and "b,c", as the second comma is within quotes.
                if (!quoted)
                    chopTrailingSpaces(text, chopLimit);
                if (!isList) {
                    isList = true;
                    list.clear();
                }
                list.append(text);
                text.clear();
                quoted = false;
                ++i;
                state = SkipSpaces;
            } else {
                // Takes at least one character, so a comma within quotes, which ends one run, can
                // begin the next. Runs end at ASCII characters, which never occur inside a longer
                // UTF-8 sequence, so no character is cut in two.
                qsizetype j = i + 1;
                while (j < size && str.at(j) != '\\' && str.at(j) != '"' && str.at(j) != ',')
                    ++j;
                text += QString(fromUtf8(str.sliced(i, j - i)));
                i = j;
            }
            break;
        }
        case HexEscape:
        case OctEscape: {
            // Takes as many digits as follow: "\x41" gives 4 * 16 + 1 = 65, an "A". The number is
            // kept to 16 bits, so the lowest ones remain of a longer escape. The character that
            // ends it is left for the next state.
            const int base = state == HexEscape ? 16 : 8;
            const int digit = i < size ? (base == 16 ? hexValue(uchar(str.at(i))) : octValue(uchar(str.at(i)))) : -1;
            if (digit >= 0) {
                escaped = char16_t(escaped * base + digit);
                ++i;
            } else {
                text += QChar(escaped);
                if (i >= size)
                    state = End;
                else
                    normal();
            }
            break;
        }
        case End:
            break;
        }
    }
    // No comma follows the last item, so it is added here. A value ending in a comma therefore has
    // an empty last item.
    if (isList)
        list.append(text);
    return isList;
}

// "open" is the place of the "(", and the text must end with ")". A part that is no number counts
// as 0, and the caller checks how many came back.
QList<int> numbersIn(const QString& text, qsizetype open)
{
    QList<int> numbers;
    for (const QString& part : QStringView(text).sliced(open + 1).chopped(1).toString().split(QLatin1Char(' ')))
        numbers.append(part.toInt());
    return numbers;
}

/// Follows a value's data stream as QVariant reads it, and answers whether
/// Qt can read it within the stream's own size. Qt's reader reserves room for
/// as many list items as the stream's count says before it reads the first,
/// so a few bytes could ask for gigabytes, and it follows nested lists as
/// deep as they go. Here every list may count no more items than the bytes
/// that are left can hold, lists nest at most MaxDepth deep, and values whose
/// reading cannot be followed (other containers) are refused.
class StreamCheck
{
public:
    explicit StreamCheck(QDataStream& stream) : m_stream(stream) {}

    // Reads in the order QVariant does: type, null flag, type name, value. It uses up the stream,
    // so the real reading needs a fresh one.
    bool variant(int depth = 0)
    {
        if (depth > MaxDepth)
            return false;
        quint32 typeId = 0;
        m_stream >> typeId;
        // Streams of "@Variant(" take this branch and those of "@DateTime(" do not. An id of 128
        // becomes 31, for example, and 86 becomes 85.
        if (m_stream.version() < QDataStream::Qt_5_0) {
            // Qt 4's type ids, as QVariant maps them.
            if (typeId == 127)
                typeId = QMetaType::User;
            else if (typeId >= 128)
                typeId -= 97;
            else if (typeId == 75)
                typeId = QMetaType::QSizePolicy;
            else if (typeId > 75 && typeId <= 86)
                typeId -= 1;
        }
        // Older streams have no null flag. Reading one there, or leaving it out here, would shift
        // everything that follows by a byte.
        if (m_stream.version() >= QDataStream::Qt_4_2) {
            qint8 isNull = 0;
            m_stream >> isNull;
        }
        // A name that Qt does not know gives the unknown type, which value() refuses.
        if (typeId == QMetaType::User) {
            QByteArray name;
            m_stream >> name;
            typeId = QMetaType::fromName(name).id();
        }
        return m_stream.status() == QDataStream::Ok && value(int(typeId), depth);
    }

private:
    static constexpr int MaxDepth = 32;

    // Divides instead of multiplying, so a huge count cannot overflow. With 10 bytes left and
    // items of at least 4, a count of 2 passes and 3 does not.
    bool count(qint64 leastItemSize, quint32& n)
    {
        m_stream >> n;
        return m_stream.status() == QDataStream::Ok && qint64(n) <= m_stream.device()->bytesAvailable() / leastItemSize;
    }

    bool value(int typeId, int depth)
    {
        quint32 n = 0;
        switch (typeId) {
        // An item takes at least the 4 bytes of its type id.
        case QMetaType::QVariantList:
            if (!count(4, n))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!variant(depth + 1))
                    return false;
            }
            return true;
        // An entry takes at least 8 bytes: 4 for the key's length and 4 for the value's type id.
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            if (!count(8, n))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                QString key;
                m_stream >> key;
                if (m_stream.status() != QDataStream::Ok || !variant(depth + 1))
                    return false;
            }
            return true;
        case QMetaType::QStringList:
        case QMetaType::QByteArrayList:
            if (!count(4, n))
                return false;
            // Strings and byte arrays are read in bounded steps.
            for (quint32 i = 0; i < n && m_stream.status() == QDataStream::Ok; ++i) {
                if (typeId == QMetaType::QStringList) {
                    QString item;
                    m_stream >> item;
                } else {
                    QByteArray item;
                    m_stream >> item;
                }
            }
            return m_stream.status() == QDataStream::Ok;
        case QMetaType::UnknownType:
            return false;
        default:
            break;
        }
        const QMetaType type(typeId);
        // Other lists and sets reserve as the ones above do; the user types
        // and simple values the settings hold are read in bounded steps.
        if (!type.isValid() || QByteArrayView(type.name()).contains('<') || typeId == QMetaType::QPolygon
            || typeId == QMetaType::QPolygonF || typeId == QMetaType::QRegion)
            return false;
        // Loads a real value of the type and throws it away; that moves the stream exactly past
        // it, ready for the next item of a list.
        QVariant loaded(type);
        return type.load(m_stream, loaded.data()) && m_stream.status() == QDataStream::Ok;
    }

    QDataStream& m_stream;
};

// Undoes variantText. A text that starts like an "@" form but does not fit it, such as a rectangle
// with three numbers, comes back as the plain text.
QVariant textVariant(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // The closing ")" stays in as one more byte after the data.
            QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            const QDataStream::Version version = dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0;
            {
                // The check has a stream of its own, so that the one below starts at the first
                // byte again. A refused value is logged and becomes an invalid QVariant, and the
                // other settings are still read.
                QDataStream check(&bytes, QIODevice::ReadOnly);
                check.setVersion(version);
                if (!StreamCheck(check).variant()) {
                    qCWarning(settingsLog) << "A setting's value was not read: its data does not hold what it says";
                    return QVariant();
                }
            }
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(version);
            QVariant value;
            stream >> value;
            return value;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QList<int> n = numbersIn(text, 5);
            if (n.size() == 4)
                return QRect(n[0], n[1], n[2], n[3]);
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QList<int> n = numbersIn(text, 5);
            if (n.size() == 2)
                return QSize(n[0], n[1]);
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QList<int> n = numbersIn(text, 6);
            if (n.size() == 2)
                return QPoint(n[0], n[1]);
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

// Gives a string list when no item is typed, otherwise a list of variants. The items "@@a" and "b"
// give the strings "@a" and "b"; "1" and "@Size(2 3)" give a string and a QSize.
QVariant listVariant(const QStringList& items)
{
    QStringList strings = items;
    for (QString& item : strings) {
        if (!item.startsWith(QLatin1Char('@')))
            continue;
        if (item.size() < 2 || item.at(1) != QLatin1Char('@')) {
            // Starts over from the untouched items, because earlier ones in "strings" may already
            // have lost their doubled "@".
            QVariantList values;
            for (const QString& text : items)
                values.append(textVariant(text));
            return values;
        }
        item.remove(0, 1);
    }
    return strings;
}

/// A line of the settings as a warning shows it: its start only, and its
/// length, so that a long line of a broken file does not flood the log.
QByteArray quotedLine(QByteArrayView line)
{
    constexpr qsizetype Shown = 60;
    if (line.size() <= Shown)
        return line.toByteArray();
    return line.first(Shown).toByteArray() + "... (" + QByteArray::number(line.size()) + " bytes)";
}

// ------------------------------------------------------------ registration

QString fileNameOf(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

// Called by QSettings to load a file. On false the map is left as it was.
bool readSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    // One byte more than the bound tells a file that grew past it.
    const QByteArray text = device.size() > SettingsFiles::MaxFileSize
        ? QByteArray()
        : device.read(SettingsFiles::MaxFileSize + 1);
    // The size is asked for again and the bytes read are counted, so a file that grew in the
    // meantime is refused as a whole, not read in part.
    if (device.size() > SettingsFiles::MaxFileSize || text.size() > SettingsFiles::MaxFileSize) {
        qCWarning(settingsLog).noquote().nospace() << "The settings file " << fileNameOf(device)
                                                   << " was not read: it is larger than "
                                                   << SettingsFiles::MaxFileSize << " bytes";
        return false;
    }
    map = IniSettingsFormat::fromText(text);
    return true;
}

// Called by QSettings to save. The whole text is built and the target checked before the first
// byte is written, so a refusal leaves the device untouched.
bool writeSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray text = IniSettingsFormat::toText(map);
    auto* file = qobject_cast<QFileDevice*>(&device);
    // QSaveFile's save file goes through a link and is renamed over whatever
    // it leads to, a device included: only a regular file is replaced (the
    // one a link leads to, in place).
    QString refusal;
    if (file
        && !RegularFile::checkOwn(file->fileName(), std::numeric_limits<qint64>::max(), RegularFile::Links::Followed,
                                  &refusal)) {
        qCWarning(settingsLog).noquote() << "The settings were not written:" << refusal;
        return false;
    }
    QString error;
    bool written = false;
    if (file) {
        written = WholeFileWriter::writeInto(*file, text, &error);
    } else {
        // A short write counts as a failure.
        written = device.write(text) == text.size();
        error = device.errorString();
    }
    if (!written)
        qCWarning(settingsLog).noquote().nospace()
            << "Could not write the settings file " << (file ? file->fileName() : QString()) << ": " << error;
    return written;
}

} // namespace

QSettings::Format IniSettingsFormat::format()
{
    // registerFormat takes up a new format at each call, and Qt has few of them, so the
    // registration is done once and its answer kept.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("conf"), &readSettings, &writeSettings);
    return registered;
}

// Has to run before the QSettings objects that rely on the default format are created; those
// already there keep theirs.
void IniSettingsFormat::makeDefault()
{
    QSettings::setDefaultFormat(format());
}

QByteArray IniSettingsFormat::toText(const QSettings::SettingsMap& map)
{
    // A key's section is what comes before its first "/"; keys without one
    // belong to [General].
    QMap<QString, QSettings::SettingsMap> sections;
    // "a/b/c" goes to the section "a" with the key "b/c", written "b\c". The map sorts the empty
    // section name first, so [General] leads the file.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].insert(slash < 0 ? it.key() : it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray header;
        appendKey(section.key(), header);
        // A section really named "General" gets a "%" in front, or its keys would be read back as
        // keys without a section.
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        if (section != sections.cbegin())
            out += LineEnd;
        out += header + LineEnd;
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            appendKey(it.key(), out);
            out += '=';
            const QVariant& value = it.value();
            const int type = value.metaType().id();
            // A variant list of one item has no comma to show that it is a list, so variantText
            // writes it as a data stream. A string list of one is written as its plain item and
            // reads back as a string, which QVariant turns into a list of one on request.
            if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1))
                appendList(value.toList(), out);
            else
                appendValue(variantText(value), out);
            out += LineEnd;
        }
    }
    return out;
}

QSettings::SettingsMap IniSettingsFormat::fromText(QByteArrayView text)
{
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first section or
    // key.
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    QSettings::SettingsMap map;
    QString section;
    qsizetype pos = 0;
    Line line;
    while (nextLine(text, pos, line)) {
        const QByteArrayView content = text.sliced(line.start, line.length);
        if (content.startsWith('[')) {
            // Without a "]" the rest of the line is taken as the name, so the keys below still get
            // a section of their own.
            qsizetype close = content.indexOf(']');
            if (close < 0) {
                qCWarning(settingsLog) << "A section without its \"]\" in the settings:" << quotedLine(content);
                close = content.size();
            }
            const QByteArray name = content.first(close).sliced(1).trimmed().toByteArray();
            // Upper and lower case do not matter here. An empty section leaves the keys that
            // follow without a prefix.
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                // Takes the "%" off before it can be read as an escape. The "/" added below lets
                // each key be appended directly: "host" under [net] becomes "net/host".
                section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                              : unescapedKey(name);
                section += QLatin1Char('/');
            }
            continue;
        }
        if (line.equals < 0) {
            if (!content.startsWith(';'))
                qCWarning(settingsLog) << "A line without \"=\" in the settings:" << quotedLine(content);
            continue;
        }
        // The line's positions count from the start of the whole text, while "content" starts at
        // the line.
        const qsizetype equals = line.equals - line.start;
        QString value;
        QStringList list;
        const bool isList = unescapedValue(content.sliced(equals + 1), value, list);
        // A key given twice keeps its last value, as insert replaces the earlier one.
        map.insert(section + unescapedKey(content.first(equals).trimmed()),
                   isList ? listVariant(list) : textVariant(value));
    }
    return map;
}

} // namespace korv
