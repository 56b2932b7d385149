#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korv::coretest {

/// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes the bytes as the whole file; true when all were written.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The names of the folder's files (hidden ones and links included, folders
/// not), sorted.
inline QStringList fileNames(const QDir& folder)
{
    return folder.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

#ifdef SQLITE3_PROGRAM
/// The rows of `sql` as the sqlite3 program prints them.
inline QStringList sqliteRows(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral(SQLITE3_PROGRAM), {QStringLiteral("-batch"), database, sql});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
#endif

} // namespace korv::coretest
