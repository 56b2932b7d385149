/*
 * Checks JSON text byte by byte with a state machine that builds no values, and measures the
 * members of a top-level object on the way. `feed` hands bytes to `step`, which tracks open
 * containers on a stack; `beginValue` and `endValue` mark where a member's value lies, and `count`
 * adds to the shape of the member whose value is open. Pieces may be cut anywhere, even inside an
 * escape or a number, because half-read tokens live in fields. Feed the pieces in order, then call
 * `finish`, without which a cut-off text goes unnoticed.
 */
#include <ingest/JsonScanner_p.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace korv::detail {

namespace {

bool isSpace(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isHex(unsigned char byte)
{
    return isDigit(byte) || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
}

/// A byte that stands for itself inside a text.
bool isPlain(unsigned char byte)
{
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

const unsigned char Bom[] = {0xEF, 0xBB, 0xBF};

} // namespace

const JsonScanner::Member* JsonScanner::member(const QString& key) const
{
    // Searched from the back so that the last of several equal keys wins. The pointer returned
    // goes into `m_members`, so feeding more text can invalidate it.
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        if (it->key == key)
            return &*it;
    }
    return nullptr;
}

bool JsonScanner::fail(const char* why)
{
    // `m_offset` still stands at the byte being handled, as `feed` advances it only after `step`
    // succeeds. The result is always false, so callers can return it directly.
    if (m_error.isEmpty()) {
        m_error = QString::fromLatin1(why);
        m_errorOffset = m_offset;
    }
    return false;
}

void JsonScanner::count(qint64 JsonShape::*field, qint64 amount)
{
    // An `end` below zero marks the last member as still open. Once its value has ended, nothing
    // more is added to it, and in a text whose root is no object nothing is counted at all.
    if (!m_members.empty() && m_rootIsObject && m_stack.size() >= 1 && m_members.back().end < 0)
        m_members.back().shape.*field += amount;
}

void JsonScanner::beginValue()
{
    // Runs before a container is pushed, so a depth of one means a value standing directly in the
    // root object. Deeper values only add to the counts.
    if (m_rootIsObject && m_stack.size() == 1 && !m_members.empty())
        m_members.back().begin = m_offset;
    count(&JsonShape::values);
}

void JsonScanner::endValue()
{
    // `m_offset` is the value's last byte.
    if (m_rootIsObject && m_stack.size() == 1 && !m_members.empty() && m_members.back().end < 0)
        m_members.back().end = m_offset + 1;
    m_state = m_stack.empty() ? State::Done : State::AfterValue;
}

void JsonScanner::openContainer(char kind)
{
    // `step` changes the state only after this call, so `Start` still identifies the outermost
    // value here.
    if (m_state == State::Start && kind == '{')
        m_rootIsObject = true;
    count(kind == '{' ? &JsonShape::objects : &JsonShape::arrays);
    // Where it stands in its member: an object member's value one key
    // further than its object, a list's item where the list stands.
    QByteArray place;
    const bool inMember = m_rootIsObject && !m_stack.empty() && !m_members.empty() && m_members.back().end < 0;
    // A member's own value stands at depth one and keeps the empty place. For a member value
    // {"a":[{"b":{}}]} the places are "" for the outer object, "a" for the list and for its item,
    // and "a/b" for the innermost object.
    if (inMember && m_stack.size() >= 2) {
        const QByteArray& parent = m_places.back();
        if (m_stack.back() == '[')
            place = parent;
        else if (parent == "*" || m_keyTooLong || parent.size() + 1 + m_key.size() > MaxPlaceBytes)
            place = "*";
        else
            place = parent.isEmpty() ? m_key : parent + '/' + m_key;
    }
    if (inMember && kind == '{') {
        QHash<QByteArray, qint64>& objectsAt = m_members.back().shape.objectsAt;
        // A place already known keeps its own count even when the table is full; only new ones are
        // diverted. The changed place is also pushed below, so whatever is nested in this object
        // counts at "*" as well.
        if (!objectsAt.contains(place) && objectsAt.size() >= MaxPlaces)
            place = "*";
        ++objectsAt[place];
    }
    m_stack.push_back(kind);
    m_places.push_back(place);
}

bool JsonScanner::closeContainer(char closing)
{
    if (m_stack.empty() || m_stack.back() != (closing == '}' ? '{' : '['))
        return fail(closing == '}' ? "unexpected end of object" : "unexpected end of array");
    // Popped before `endValue`, which reads the depth to tell whether a top-level member or the
    // whole text has ended.
    m_stack.pop_back();
    m_places.pop_back();
    endValue();
    return true;
}

bool JsonScanner::startNumber(unsigned char byte, State state)
{
    m_number.clear();
    return moreNumber(byte, state);
}

bool JsonScanner::moreNumber(unsigned char byte, State state)
{
    // Keeps memory bounded when digits go on without end, as a number is buffered until it is
    // complete.
    if (m_number.size() >= MaxNumberBytes)
        return fail("illegal number");
    m_number.append(char(byte));
    m_state = state;
    return true;
}

bool JsonScanner::numberIsValid()
{
    bool ok = false;
    // The states let through some forms that are no number, such as "-", "." or "1e+"; this
    // conversion refuses them, along with values too large for a double, such as 1e999.
    const double value = m_number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return fail("illegal number");
    return true;
}

bool JsonScanner::endNumber(unsigned char byte)
{
    // The number ended with the byte before this one; this one is read again.
    if (!numberIsValid())
        return false;
    // `endValue` expects the offset of the value's last byte, while the number's end shows only at
    // the byte after it. Hence one step back and forth again.
    --m_offset;
    endValue();
    ++m_offset;
    // The state is now `AfterValue` or `Done`, neither of which reads numbers, so this recursion
    // goes one level deep.
    return step(byte);
}

// Cases that return have dealt with the byte fully; those that break are inside a text and share
// the bookkeeping after the switch.
bool JsonScanner::step(unsigned char byte)
{
    switch (m_state) {
    case State::Start:
        if (!m_bomChecked) {
            // The mark is matched one byte at a time, since it may be split between pieces. Any
            // other first byte, even a space, rules it out from then on, and a mark begun but not
            // completed is an error.
            if (m_bomSeen < 3 && byte == Bom[m_bomSeen]) {
                if (++m_bomSeen == 3)
                    m_bomChecked = true;
                return true;
            }
            if (m_bomSeen > 0)
                return fail("illegal value");
            m_bomChecked = true;
        }
        [[fallthrough]];
    case State::FirstValueOrEnd:
        if (isSpace(byte))
            return true;
        // `Start` falls through to here too, so the state is checked: a "]" opening the text must
        // end up as an illegal value.
        if (byte == ']' && m_state == State::FirstValueOrEnd)
            return closeContainer(']');
        [[fallthrough]];
    case State::Value:
        if (isSpace(byte))
            return true;
        // Lets 1024 containers be open at once and refuses the next one before it is recorded
        // anywhere.
        if (m_stack.size() >= size_t(MaxDepth) && (byte == '{' || byte == '['))
            return fail("too deeply nested");
        beginValue();
        switch (byte) {
        case '{':
            openContainer('{');
            m_state = State::FirstKeyOrEnd;
            return true;
        case '[':
            openContainer('[');
            m_state = State::FirstValueOrEnd;
            return true;
        case '"':
            count(&JsonShape::texts);
            m_textIsKey = false;
            m_state = State::Text;
            return true;
        case '-':
            return startNumber(byte, State::Minus);
        case '0':
            return startNumber(byte, State::Zero);
        case '.':
            return startNumber(byte, State::Dot);
        case 't':
            // Holds the letters still to come; `Literal` moves the pointer on with each match, so
            // the word may be split between pieces.
            m_literal = "rue";
            m_state = State::Literal;
            return true;
        case 'f':
            m_literal = "alse";
            m_state = State::Literal;
            return true;
        case 'n':
            m_literal = "ull";
            m_state = State::Literal;
            return true;
        default:
            if (isDigit(byte))
                return startNumber(byte, State::Integer);
            return fail("illegal value");
        }
    case State::FirstKeyOrEnd:
        if (isSpace(byte))
            return true;
        if (byte == '}')
            return closeContainer('}');
        [[fallthrough]];
    case State::Key:
        if (isSpace(byte))
            return true;
        if (byte != '"')
            return fail("missing key");
        m_textIsKey = true;
        m_key.clear();
        m_keyTooLong = false;
        // The root object's own keys belong to no member's shape; only keys inside a member's
        // value count.
        if (m_stack.size() > 1) {
            count(&JsonShape::members);
            count(&JsonShape::texts);
        }
        m_state = State::Text;
        return true;
    case State::Colon:
        if (isSpace(byte))
            return true;
        if (byte != ':')
            return fail("missing name separator");
        m_textIsKey = false;
        m_state = State::Value;
        return true;
    case State::AfterValue:
        if (isSpace(byte))
            return true;
        if (byte == ',') {
            // Leads to `Key` or `Value`, not to the states that also accept an end, which is what
            // refuses a trailing comma: [1,] fails as an illegal value and {"a":1,} as a missing
            // key.
            m_state = m_stack.back() == '{' ? State::Key : State::Value;
            return true;
        }
        if (byte == '}' || byte == ']')
            return closeContainer(char(byte));
        return fail("missing value separator");
    case State::Text:
        if (byte == '"') {
            if (!m_textIsKey) {
                endValue();
                return true;
            }
            if (m_stack.size() == 1 && m_rootIsObject) {
                Member member;
                // The negative `end` opens the member for `beginValue`, `count` and `endValue`, so
                // it has to be listed before its value starts.
                member.begin = member.end = -1;
                if (!m_keyTooLong) {
                    const QJsonDocument decoded = QJsonDocument::fromJson("[\"" + m_key + "\"]");
                    member.key = decoded.array().at(0).toString();
                }
                m_members.push_back(member);
            }
            m_state = State::Colon;
            return true;
        }
        if (byte == '\\') {
            m_state = State::Escape;
        } else if (byte >= 0x80) {
            // The length and the allowed range of the second byte of a UTF-8
            // sequence (no overlong forms, surrogates or values past U+10FFFF).
            m_utf8Low = 0x80;
            m_utf8High = 0xBF;
            if (byte >= 0xC2 && byte <= 0xDF) {
                m_utf8Left = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                m_utf8Left = 2;
                if (byte == 0xE0)
                    m_utf8Low = 0xA0;
                else if (byte == 0xED)
                    m_utf8High = 0x9F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                m_utf8Left = 3;
                if (byte == 0xF0)
                    m_utf8Low = 0x90;
                else if (byte == 0xF4)
                    m_utf8High = 0x8F;
            } else {
                return fail("invalid UTF-8");
            }
            m_state = State::Utf8;
        }
        break;
    case State::Escape:
        // As Qt's parser: any other escaped byte stands for itself.
        if (byte == 'u') {
            m_hexLeft = 4;
            m_state = State::Unicode;
        } else if (byte >= 0x80) {
            return fail("invalid UTF-8");
        } else {
            m_state = State::Text;
        }
        break;
    case State::Unicode:
        if (!isHex(byte))
            return fail("illegal escape sequence");
        if (--m_hexLeft == 0)
            m_state = State::Text;
        break;
    case State::Utf8:
        if (byte < m_utf8Low || byte > m_utf8High)
            return fail("invalid UTF-8");
        // Only the second byte can have a narrower range: after E0 it must lie in A0 to BF, while
        // the third may be anything from 80 to BF.
        m_utf8Low = 0x80;
        m_utf8High = 0xBF;
        if (--m_utf8Left == 0)
            m_state = State::Text;
        break;
    // Numbers are taken as Qt's parser takes them: an optional minus, "0"
    // or any digits, an optional "." with any digits, an optional exponent;
    // then the whole must read as a finite number ("1." and ".5" do, "." and
    // "1e" do not).
    case State::Minus:
        if (byte == '0')
            return moreNumber(byte, State::Zero);
        if (isDigit(byte))
            return moreNumber(byte, State::Integer);
        if (byte == '.')
            return moreNumber(byte, State::Dot);
        if (byte == 'e' || byte == 'E')
            return moreNumber(byte, State::Exponent);
        return endNumber(byte);
    case State::Zero:
    case State::Integer:
        // No digit may follow a leading zero. In [01] the number ends at "0", and the "1" then
        // fails as a missing separator.
        if (isDigit(byte) && m_state == State::Integer)
            return moreNumber(byte, State::Integer);
        if (byte == '.')
            return moreNumber(byte, State::Dot);
        if (byte == 'e' || byte == 'E')
            return moreNumber(byte, State::Exponent);
        return endNumber(byte);
    case State::Dot:
        if (isDigit(byte))
            return moreNumber(byte, State::Dot);
        if (byte == 'e' || byte == 'E')
            return moreNumber(byte, State::Exponent);
        return endNumber(byte);
    case State::Exponent:
        // Goes to `ExponentDigits` after a sign as well, so a second sign ends the number.
        if (byte == '+' || byte == '-' || isDigit(byte))
            return moreNumber(byte, State::ExponentDigits);
        return endNumber(byte);
    case State::ExponentDigits:
        if (isDigit(byte))
            return moreNumber(byte, State::ExponentDigits);
        return endNumber(byte);
    case State::Literal:
        if (byte != static_cast<unsigned char>(*m_literal))
            return fail("illegal value");
        if (*++m_literal == '\0')
            endValue();
        return true;
    case State::Done:
        if (isSpace(byte))
            return true;
        return fail("garbage at the end of the document");
    }
    // Inside a text: its bytes count; a key's are kept.
    if (m_textIsKey) {
        // A key of exactly 256 bytes is still kept whole; the next byte sets the flag, and what
        // was stored is then no longer used as a name.
        if (m_key.size() < MaxKeyBytes)
            m_key.append(char(byte));
        else
            m_keyTooLong = true;
    }
    if (!m_textIsKey || m_stack.size() > 1)
        count(&JsonShape::textBytes);
    if (m_textIsKey && m_stack.size() > 1)
        count(&JsonShape::keyBytes);
    return true;
}

bool JsonScanner::feed(const char* data, qsizetype size)
{
    if (failed())
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Runs of plain bytes in a value's text are taken at once.
        if (m_state == State::Text && !m_textIsKey) {
            qsizetype run = i;
            while (run < size && isPlain(bytes[run]))
                ++run;
            if (run > i) {
                count(&JsonShape::textBytes, run - i);
                m_offset += run - i;
                i = run;
                continue;
            }
        }
        if (!step(bytes[i]))
            return false;
        ++m_offset;
        ++i;
    }
    return true;
}

bool JsonScanner::finish()
{
    if (failed())
        return false;
    // A number has no closing byte, so one that ends the text is still open here. For the text 42
    // the offset is 2, goes back to 1 for `endValue`, and the state becomes `Done`.
    switch (m_state) {
    case State::Minus:
    case State::Zero:
    case State::Integer:
    case State::Dot:
    case State::Exponent:
    case State::ExponentDigits:
        if (!numberIsValid())
            return false;
        --m_offset;
        endValue();
        ++m_offset;
        break;
    default:
        break;
    }
    // Inside a container the number above leads only to `AfterValue`, so [12 is still reported as
    // unterminated. Text with nothing but spaces never leaves `Start` and counts as empty.
    if (m_state != State::Done)
        return fail(m_state == State::Start ? "empty document" : "unterminated document");
    return true;
}

} // namespace korv::detail
