#include <ingest/JsonFields.h>

#include <cmath>

namespace korv {

JsonFields::JsonFields(const QJsonObject& object, const QString& where) : m_object(object), m_where(where) {}

void JsonFields::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QString JsonFields::where(const QString& key) const
{
    return m_where.isEmpty() ? key : m_where + QLatin1Char('.') + key;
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
        if (!item.isString()) {
            fail(QStringLiteral("%1: expected a list of texts").arg(where(key)));
            return {};
        }
        result << item.toString();
    }
    return result;
}

bool JsonFields::inRange(double value, const QString& where)
{
    if (std::fabs(value) <= NumberLimit) // false for NaN too
        return true;
    fail(QStringLiteral("%1: expected a number of at most %2 in size").arg(where).arg(NumberLimit));
    return false;
}

double JsonFields::number(const QString& key, double fallback)
{
    const QJsonValue value = typed(key, QJsonValue::Double, "a number");
    if (value.isUndefined() || !inRange(value.toDouble(), where(key)))
        return fallback;
    return value.toDouble();
}

QList<double> JsonFields::numbers(const QString& key, int count)
{
    if (!has(key))
        return {};
    const QJsonArray list = array(key);
    QList<double> values;
    for (const QJsonValue& value : list) {
        if (!value.isDouble())
            break;
        values.append(value.toDouble());
    }
    if (values.size() != count || list.size() != count) {
        fail(QStringLiteral("%1: expected %2 numbers").arg(where(key)).arg(count));
        return {};
    }
    for (int i = 0; i < count; ++i) {
        if (!inRange(values[i], where(key) + QStringLiteral("[%1]").arg(i)))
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
