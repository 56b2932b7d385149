#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

/// Every entry below the folder (links not followed), one line each, sorted:
/// "<path> file <size> <modified> <changed> <sha256>" for a file (times in
/// nanoseconds: the change time moves with any write, rename or link),
/// "<path> link <target>", "<path> folder" and "<path> other". Two answers
/// are equal when nothing in the folder was written, renamed, made or
/// removed in between.
inline QStringList folderState(const QDir& folder)
{
    QStringList state;
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = folder.relativeFilePath(path);
        struct stat status{};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        if (S_ISREG(status.st_mode)) {
            const auto ns = [](const timespec& time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
            state << QStringLiteral("%1 file %2 %3 %4 %5")
                         .arg(name)
                         .arg(status.st_size)
                         .arg(ns(status.st_mtim))
                         .arg(ns(status.st_ctim))
                         .arg(QString::fromLatin1(
                             QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()));
        } else if (S_ISLNK(status.st_mode)) {
            state << name + QStringLiteral(" link ") + QFileInfo(path).symLinkTarget();
        } else {
            state << name + (S_ISDIR(status.st_mode) ? QStringLiteral(" folder") : QStringLiteral(" other"));
        }
    }
    state.sort();
    return state;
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
