#pragma once

#include <ingest/ingest_export.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <climits>
#include <limits>

namespace korv {

/// Reads the members of one JSON object of a file, checking their types.
///
/// A missing (or null) member answers the fallback. A member of the wrong
/// type answers the fallback too and records the first fault as
/// "<where>.<key>: expected <kind>", so a reader can read all its members
/// and look at `ok` once. Integers must be whole numbers within range.
///
/// Numbers must lie within `NumberLimit` (single precision's range): a
/// larger one would turn into infinity where it is kept in single precision,
/// and infinity has no JSON form, so what was read could not be written back.
class INGEST_EXPORT JsonFields
{
public:
    static constexpr double NumberLimit = double(std::numeric_limits<float>::max());

    JsonFields(const QJsonObject& object, const QString& where);
    /// The object member `key` of `parent`, read as `parent.object(key)`
    /// reads it. Its place ("<parent's where>.<key>") is spelled out only
    /// when a message needs it.
    JsonFields(JsonFields& parent, const QString& key);
    /// `object`, item `index` of the list member `key` of `parent`; its place
    /// is "<parent's where>.<key>[<index>]", spelled out only when needed.
    JsonFields(const QJsonObject& object, const JsonFields& parent, const QString& key, int index);

    bool ok() const { return m_error.isEmpty(); }
    /// The first fault; empty while `ok`.
    const QString& error() const { return m_error; }
    /// Records a fault of the caller's own (the first one counts).
    void fail(const QString& message);
    /// "<where>.<key>", for the messages of nested readers.
    QString where(const QString& key) const;
    /// This object's own place in the file.
    QString where() const;

    bool has(const QString& key) const;
    QString text(const QString& key, const QString& fallback = QString());
    QStringList texts(const QString& key);
    double number(const QString& key, double fallback = 0.0);
    /// A list of exactly `count` numbers; empty when absent or at fault.
    QList<double> numbers(const QString& key, int count);
    qint64 integer(const QString& key, qint64 fallback = 0, qint64 min = INT_MIN, qint64 max = INT_MAX);
    bool boolean(const QString& key, bool fallback = false);
    QJsonObject object(const QString& key);
    QJsonArray array(const QString& key);

private:
    /// The member, or an undefined value (recording a fault) when it has
    /// another type than `type`.
    QJsonValue typed(const QString& key, QJsonValue::Type type, const char* kind);
    /// Whether `value` is within `NumberLimit`; records a fault at member
    /// `key` (at its item `index` when not negative) otherwise.
    bool inRange(double value, const QString& key, int index = -1);

    QJsonObject m_object;
    /// The place of an object read on its own; for a nested one, its parent
    /// and its key (and index) there.
    QString m_where;
    const JsonFields* m_parent = nullptr;
    QString m_key;
    int m_index = -1;
    QString m_error;
};

} // namespace korv
