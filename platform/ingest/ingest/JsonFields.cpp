/*
 * Reads typed members out of one JSON object, with nearly all reads going through `typed`, which
 * lets a missing or null member pass quietly and records a wrong type as a fault. Each reader
 * keeps its own first fault, and a nested reader does not hand its fault up, so its owner has to
 * look at `ok` on both. A nested reader holds a bare pointer to its parent for spelling out
 * places, so the parent must outlive it and not move meanwhile.
 */
#include <ingest/JsonFields.h>

#include <cmath>

namespace korv {

namespace {

/// "<key>[<index>]", or the key alone for a negative index.
QString itemKey(const QString& key, int index)
{
    return index < 0 ? key : QStringLiteral("%1[%2]").arg(key).arg(index);
}

} // namespace

JsonFields::JsonFields(const QJsonObject& object, const QString& where) : m_object(object), m_where(where) {}

// When the member has the wrong type, the fault lands in `parent`; this reader then starts on an
// empty object and is itself `ok`.
JsonFields::JsonFields(JsonFields& parent, const QString& key)
    : m_object(parent.object(key)), m_parent(&parent), m_key(key)
{
}

JsonFields::JsonFields(const QJsonObject& object, const JsonFields& parent, const QString& key, int index)
    : m_object(object), m_parent(&parent), m_key(key), m_index(index)
{
}

void JsonFields::fail(const QString& message)
{
    // An empty message would leave the reader `ok`, since the text itself is the mark of a fault.
    if (m_error.isEmpty())
        m_error = message;
}

QString JsonFields::where() const
{
    // Climbs parent by parent to the root's `m_where`: item 2 of list "b" in an object at "a"
    // becomes "a.b[2]".
    return m_parent ? m_parent->where(itemKey(m_key, m_index)) : m_where;
}

QString JsonFields::where(const QString& key) const
{
    const QString place = where();
    return place.isEmpty() ? key : place + QLatin1Char('.') + key;
}

bool JsonFields::has(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    return !value.isUndefined() && !value.isNull();
}

QJsonValue JsonFields::typed(const QString& key, QJsonValue::Type type, const char* kind)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return QJsonValue(QJsonValue::Undefined);
    if (value.type() != type) {
        fail(QStringLiteral("%1: expected %2").arg(where(key), QLatin1String(kind)));
        return QJsonValue(QJsonValue::Undefined);
    }
    return value;
}

QString JsonFields::text(const QString& key, const QString& fallback)
{
    const QJsonValue value = typed(key, QJsonValue::String, "a text");
    return value.isUndefined() ? fallback : value.toString();
}

QStringList JsonFields::texts(const QString& key)
{
    QStringList result;
    const QJsonValue value = typed(key, QJsonValue::Array, "a list of texts");
    for (const QJsonValue& item : value.toArray()) {
        // One wrong item discards the whole list, so a caller never gets a partial one. An absent
        // member arrives here as an empty array and records nothing.
        if (!item.isString()) {
            fail(QStringLiteral("%1: expected a list of texts").arg(where(key)));
            return {};
        }
        result << item.toString();
    }
    return result;
}

bool JsonFields::inRange(double value, const QString& key, int index)
{
    if (std::fabs(value) <= NumberLimit) // false for NaN too
        return true;
    const QString place = where(itemKey(key, index));
    fail(QStringLiteral("%1: expected a number of at most %2 in size").arg(place).arg(NumberLimit));
    return false;
}

double JsonFields::number(const QString& key, double fallback)
{
    const QJsonValue value = typed(key, QJsonValue::Double, "a number");
    if (value.isUndefined() || !inRange(value.toDouble(), key))
        return fallback;
    return value.toDouble();
}

QList<double> JsonFields::numbers(const QString& key, int count)
{
    const QJsonValue member = typed(key, QJsonValue::Array, "a list");
    if (member.isUndefined())
        return {};
    const QJsonArray list = member.toArray();
    QList<double> values;
    if (list.size() == count) {
        values.reserve(count);
        for (const QJsonValue& value : list) {
            if (!value.isDouble())
                break;
            values.append(value.toDouble());
        }
    }
    // Catches both a list of another length and one whose loop stopped at an item that is no
    // number: for a count of 3, [1, "x", 3] leaves one value.
    if (values.size() != count) {
        fail(QStringLiteral("%1: expected %2 numbers").arg(where(key)).arg(count));
        return {};
    }
    for (int i = 0; i < count; ++i) {
        if (!inRange(values[i], key, i))
            return {};
    }
    return values;
}

qint64 JsonFields::integer(const QString& key, qint64 fallback, qint64 min, qint64 max)
{
    const QJsonValue value = typed(key, QJsonValue::Double, "an integer");
    if (value.isUndefined())
        return fallback;
    const double number = value.toDouble();
    // JSON has a single number type, so whole numbers are told by their value: 3.0 passes, while
    // 3.5 truncates to 3 and is refused. The range is checked before the cast below, which is
    // undefined for a double that does not fit.
    if (std::trunc(number) != number || number < double(min) || number > double(max)) {
        fail(QStringLiteral("%1: expected an integer from %2 to %3").arg(where(key)).arg(min).arg(max));
        return fallback;
    }
    return qint64(number);
}

bool JsonFields::boolean(const QString& key, bool fallback)
{
    const QJsonValue value = typed(key, QJsonValue::Bool, "true or false");
    return value.isUndefined() ? fallback : value.toBool();
}

QJsonObject JsonFields::object(const QString& key)
{
    return typed(key, QJsonValue::Object, "an object").toObject();
}

QJsonArray JsonFields::array(const QString& key)
{
    return typed(key, QJsonValue::Array, "a list").toArray();
}

} // namespace korv
