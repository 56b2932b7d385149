#include "FileRemoval_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korv::FileRemoval {

bool isGone(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

bool removeWithoutFollowing(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path) || isGone(path);
    bool ok = true;
    const QDir dir(path);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        ok = removeWithoutFollowing(dir.filePath(entry)) && ok;
    return (QDir().rmdir(path) || isGone(path)) && ok;
}

} // namespace korv::FileRemoval
