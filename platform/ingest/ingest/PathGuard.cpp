#include <ingest/PathGuard.h>

#include <QDir>
#include <QFileInfo>

namespace korv {

namespace {

bool below(const QString& path, const QString& folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

/// The path with its deepest existing part resolved through every link.
QString resolved(const QString& path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (info.exists()) {
            const QString canonical = info.canonicalFilePath();
            return rest.isEmpty() ? canonical : canonical + rest;
        }
        if (info.isSymLink())
            return QString(); // a dangling link: where it leads is unknown
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            break;
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
    }
    return path;
}

} // namespace

bool PathGuard::isInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(folder))
        return false;
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.contains(QStringLiteral("..")) || segments.contains(QStringLiteral(".")))
        return false;
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString cleanPath = QDir::cleanPath(path);
    if (!below(cleanPath, cleanFolder))
        return false;
    const QString realFolder = resolved(cleanFolder);
    const QString realPath = resolved(cleanPath);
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
