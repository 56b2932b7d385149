#include <coretools/FilesUtils.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

bool FilesUtils::ensureFolder(const QDir& folder)
{
    const QString path = folder.absolutePath();
    if (QFileInfo(path).isDir())
        return true;
    // mkpath fails when a part of the path is a regular file.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString FilesUtils::validateName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name == QLatin1String("."))
        return QString();
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString();
    }
    return name;
}

} // namespace korv
