#pragma once

// Pieces the fuzz targets share: outside bytes as a file, as records of
// fields, and as rows of a database table. Header only: every fuzz target
// that includes it adds this folder to its include path.

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace veldrafuzz {

/// One file in memory, rewritten for every input and opened by its path.
struct MemoryFile
{
    explicit MemoryFile(const char* name) : fd(memfd_create(name, 0)), path(QStringLiteral("/proc/self/fd/%1").arg(fd)) {}

    bool write(const uint8_t* data, size_t size) const
    {
        return fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size);
    }

    int fd;
    QString path;
};

/// A private folder for the files of the inputs, in memory (/dev/shm) where
/// there is one: databases are written for every input, and a disk's
/// flushes would slow the fuzzer down a hundredfold.
inline QString scratchFolder()
{
    static const QTemporaryDir inMemory(QStringLiteral("/dev/shm/veldrafuzz-XXXXXX"));
    static const QTemporaryDir onDisk;
    return inMemory.isValid() ? inMemory.path() : onDisk.path();
}

/// The readers warn about every damaged input; the fuzzer's own report is what counts.
inline void quietLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
}

/// The input as records of fields: a record ends at a byte 0x1e, a field at
/// a byte 0x1f (the ASCII record and unit separators), at most `maxRecords`.
inline QList<QList<QByteArray>> records(const uint8_t* data, size_t size, int maxRecords = 64)
{
    QList<QList<QByteArray>> result;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& record : input.split('\x1e')) {
        if (result.size() >= maxRecords)
            break;
        QList<QByteArray> fields;
        for (const QByteArray& field : record.split('\x1f'))
            fields.append(QByteArray(field.constData(), field.size()));
        result.append(fields);
    }
    return result;
}

/// A field as a value of a database cell: "~" is NULL, "#" followed by a
/// number an integer, "!" followed by bytes a blob, anything else its text
/// (UTF-8, invalid sequences and all).
inline QVariant sqlValue(const QByteArray& field)
{
    if (field == "~")
        return QVariant(QMetaType::fromType<QString>());
    if (field.startsWith('#')) {
        bool ok = false;
        const qlonglong number = field.mid(1).toLongLong(&ok);
        if (ok)
            return number;
    }
    if (field.startsWith('!'))
        return field.mid(1);
    return QString::fromUtf8(field);
}

/// Adds one row per record to `table` of the SQLite file at `path`, the
/// fields in the order of `columns` (missing ones NULL), through a
/// connection of its own; rows the table refuses are skipped.
inline void fillTable(const QString& path, const QString& table, const QStringList& columns,
                      const QList<QList<QByteArray>>& rows)
{
    const QString name = QStringLiteral("veldrafuzz");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            const QString statement = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            for (const QList<QByteArray>& row : rows) {
                QSqlQuery query(db);
                query.prepare(statement);
                for (int i = 0; i < columns.size(); ++i)
                    query.addBindValue(i < row.size() ? sqlValue(row.at(i)) : QVariant(QMetaType::fromType<QString>()));
                query.exec();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

/// `fillTable` for a store with a one-row table `scheme(version)`: a record
/// "scheme" followed by a value sets the schema version, every other record
/// becomes a row of `table`. Answers the number of rows offered.
inline int fillStore(const QString& path, const QString& table, const QStringList& columns,
                     const QList<QList<QByteArray>>& records)
{
    QList<QList<QByteArray>> rows;
    for (const QList<QByteArray>& record : records) {
        if (record.size() == 2 && record.at(0) == "scheme")
            fillTable(path, QStringLiteral("scheme"), {QStringLiteral("version")}, {{record.at(1)}});
        else
            rows.append(record);
    }
    fillTable(path, table, columns, rows);
    return int(rows.size());
}

} // namespace veldrafuzz
