/*
 * Holds a text as a QString and moves it to and from a byte-limited UTF-8 binary form and JSON.
 * Writing runs the text through boundedUtf8 and then sends a byte count and the bytes. Reading
 * takes the count, then the bytes, and decodes them into the text. The bound stays as constructed,
 * and writer and reader must use the same one because it sets the width of the count.
 */
#include "String.h"
#include "Helpers.h"

#include <QDataStream>

namespace kelnetqt {

StringBase::StringBase(quint32 maxSize, const QString& value)
    : m_value(value)
    , m_maxSize(maxSize)
{
}

StringBase& StringBase::operator=(const StringBase& other)
{
    m_value = other.m_value;
    return *this;
}

StringBase& StringBase::operator=(const QString& value)
{
    m_value = value;
    return *this;
}

StringBase::~StringBase() = default;

QByteArray StringBase::boundedUtf8(const QString& text, quint32 maxBytes)
{
    QByteArray bytes;
    // Three bytes per code unit is the worst case, since a surrogate pair needs four for two
    // units. The product is taken in 64 bits so that it cannot wrap before the cap applies.
    bytes.reserve(qsizetype(qMin<quint64>(quint64(text.size()) * 3, maxBytes)));
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = text.at(i).unicode();
        char encoded[4];
        int length = 0;
        // A valid pair becomes four bytes: D83D DE00 is U+1F600 and gives F0 9F 98 80.
        if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const char32_t code = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            encoded[0] = char(0xF0 | (code >> 18));
            encoded[1] = char(0x80 | ((code >> 12) & 0x3F));
            encoded[2] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[3] = char(0x80 | (code & 0x3F));
            length = 4;
        } else if (QChar::isSurrogate(unit)) {
            encoded[0] = '?';
            length = 1;
        } else if (unit < 0x80) {
            encoded[0] = char(unit);
            length = 1;
        } else if (unit < 0x800) {
            encoded[0] = char(0xC0 | (unit >> 6));
            encoded[1] = char(0x80 | (unit & 0x3F));
            length = 2;
        } else {
            encoded[0] = char(0xE0 | (unit >> 12));
            encoded[1] = char(0x80 | ((unit >> 6) & 0x3F));
            encoded[2] = char(0x80 | (unit & 0x3F));
            length = 3;
        }
        // Testing the whole length before appending keeps a character from being split: with a
        // bound of 4, "ab" followed by U+20AC stops at 2 bytes.
        if (quint64(bytes.size()) + quint64(length) > maxBytes)
            break;
        bytes.append(encoded, length);
        // The low surrogate went out with its pair; without this step it would be written again as
        // "?".
        if (length == 4)
            ++i;
    }
    return bytes;
}

void StringBase::toBinary(QDataStream& stream, const SerializationVersion*) const
{
    const QByteArray bytes = boundedUtf8(m_value, m_maxSize);
    const quint32 n = BinaryHelper::writeSize(stream, quint32(bytes.size()), m_maxSize);
    stream.writeRawData(bytes.constData(), int(n));
}

bool StringBase::fromBinary(QDataStream& stream, const SerializationVersion*)
{
    const quint32 n = BinaryHelper::readSize(stream, m_maxSize);
    // The count is already clamped to m_maxSize, which limits this allocation whatever the stream
    // announces.
    QByteArray bytes(qsizetype(n), '\0');
    if (n > 0) {
        const int got = stream.readRawData(bytes.data(), int(n));
        if (got < int(n)) {
            // Bytes past the end of the stream read as zero.
            std::fill(bytes.begin() + qMax(got, 0), bytes.end(), '\0');
            stream.setStatus(QDataStream::ReadPastEnd);
        }
    }
    m_value = QString::fromUtf8(bytes);
    return check(stream);
}

QJsonValue StringBase::toJson() const
{
    return QJsonValue(m_value);
}

bool StringBase::fromJson(const QJsonValue& value)
{
    m_value = value.isString() ? value.toString() : QString();
    return true;
}

QString StringBase::toString() const
{
    return m_value;
}

} // namespace kelnetqt
