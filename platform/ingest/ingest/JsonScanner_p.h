#pragma once

#include <ingest/JsonShape.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace korv::detail {

using korv::JsonShape;

/// Checks a JSON text pushed in pieces, without building anything: its
/// syntax as Qt's own parser reads it (RFC 8259 with Qt's leniences: numbers
/// such as "1." or ".5", control characters and unknown escapes in texts;
/// UTF-8 checked, nesting at most `MaxDepth`, a UTF-8 byte order mark
/// allowed in front),
/// and, when the text is an object, where the value of each of its members
/// lies and what shape it has. Memory stays bounded by the nesting depth and
/// the top-level keys, whatever the text's size.
class JsonScanner
{
public:
    /// As Qt's parser: deeper texts do not parse.
    static constexpr int MaxDepth = 1024;
    /// A key longer than this (as written) is recorded as empty.
    static constexpr qsizetype MaxKeyBytes = 256;
    /// The places told apart in a member's shape, and their longest name.
    static constexpr int MaxPlaces = 256;
    static constexpr qsizetype MaxPlaceBytes = 512;
    /// A longer number is refused.
    static constexpr qsizetype MaxNumberBytes = 4096;

    /// One member of the top-level object.
    struct Member
    {
        QString key;
        /// The value's bytes: [begin, end) in the whole text.
        qint64 begin = 0;
        qint64 end = 0;
        JsonShape shape;
    };

    /// Scans the next piece of the text; false (for this and every later
    /// piece) once the text is found wrong.
    bool feed(const char* data, qsizetype size);
    bool feed(const QByteArray& bytes) { return feed(bytes.constData(), bytes.size()); }
    /// Ends the text: false when it is wrong or incomplete.
    bool finish();

    bool failed() const { return !m_error.isEmpty(); }
    /// What is wrong, and at which byte.
    const QString& error() const { return m_error; }
    qint64 errorOffset() const { return m_errorOffset; }

    /// Whether the whole text is one object; its members, in text order (a
    /// key given twice is listed twice).
    bool isObject() const { return m_rootIsObject; }
    const std::vector<Member>& members() const { return m_members; }
    /// The last member of that key, or null.
    const Member* member(const QString& key) const;

private:
    enum class State : unsigned char
    {
        Start,
        Value,
        FirstValueOrEnd,
        FirstKeyOrEnd,
        Key,
        Colon,
        AfterValue,
        Text,
        Escape,
        Unicode,
        Utf8,
        Minus,
        Zero,
        Integer,
        Dot,
        Exponent,
        ExponentDigits,
        Literal,
        Done,
    };

    /// Handles one byte; false on an error.
    bool step(unsigned char byte);
    bool fail(const char* why);
    void beginValue();
    void endValue();
    void openContainer(char kind);
    /// Closes the innermost container with `closing` ("}" or "]").
    bool closeContainer(char closing);
    void count(qint64 JsonShape::*field, qint64 amount = 1);
    bool startNumber(unsigned char byte, State state);
    bool moreNumber(unsigned char byte, State state);
    bool numberIsValid();
    bool endNumber(unsigned char byte);

    State m_state = State::Start;
    /// The open containers, '{' or '[', and where each stands in its member.
    std::vector<char> m_stack;
    std::vector<QByteArray> m_places;
    /// Whether the text being scanned is a key (else a value).
    bool m_textIsKey = false;
    int m_hexLeft = 0;
    int m_utf8Left = 0;
    unsigned char m_utf8Low = 0x80;
    unsigned char m_utf8High = 0xBF;
    const char* m_literal = nullptr;
    /// The number being read.
    QByteArray m_number;
    bool m_bomChecked = false;
    qsizetype m_bomSeen = 0;

    qint64 m_offset = 0;
    qint64 m_errorOffset = -1;
    QString m_error;
    bool m_rootIsObject = false;
    std::vector<Member> m_members;
    /// The raw bytes of the key being read, or read last.
    QByteArray m_key;
    bool m_keyTooLong = false;
};

} // namespace korv::detail
