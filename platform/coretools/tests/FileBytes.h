#pragma once

#include <veldratest/HostileFiles.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace coretoolstest {

/// `size` bytes of a pattern that differs with `seed` and repeats rarely.
inline QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 31 + i / 251);
    return bytes;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

/// The permission bits of a file (0 when it is not there).
inline mode_t permissionBits(const QString& path)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

/// Everything in the folder, hidden entries too, each as `describe` tells it:
/// two states are equal only when nothing was added, removed or changed.
inline QMap<QString, QString> stateOf(const QString& folder)
{
    QMap<QString, QString> state;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        state.insert(name, veldratest::describe(dir.filePath(name)));
    return state;
}

} // namespace coretoolstest
