/*
 * Decides by text first and by the file system second: the path must lie below the folder as
 * written, and again once the links on both sides are resolved. An empty or relative path, or one
 * that does not resolve, counts as outside.
 */
#include <ingest/PathGuard.h>

#include <coretools/ConfinedFolder.h>

#include <QDir>

namespace korv {

namespace {

bool below(const QString& path, const QString& folder)
{
    // The closing slash keeps "/mnt/camera2/a" from counting as below "/mnt/camera".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

} // namespace

bool PathGuard::isInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(folder))
        return false;
    // Checked on the raw text, since cleanPath would fold "a/../b" into "b" and hide the segment.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")))
        return false;
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString cleanPath = QDir::cleanPath(path);
    if (!below(cleanPath, cleanFolder))
        return false;
    // Every link resolved as the system follows it, also one to nothing yet.
    const QString realFolder = ConfinedFolder::resolveLinks(cleanFolder);
    const QString realPath = ConfinedFolder::resolveLinks(cleanPath);
    return !realFolder.isEmpty() && !realPath.isEmpty() && below(realPath, realFolder);
}

bool PathGuard::isInsideAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && isInside(path, folder))
            return true;
    }
    return false;
}

} // namespace korv
