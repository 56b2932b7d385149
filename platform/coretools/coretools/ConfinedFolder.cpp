/*
 * Resolves a path part by part, reading each symbolic link itself, and answers the result only
 * when it is a given folder or lies below it. The constructor resolves the folder once into a
 * root. `resolve` then starts from that root for paths written under the folder, or from "/" for
 * others, and compares the outcome with the root; both ways end in `walk`.
 */
#include <coretools/ConfinedFolder.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace korv {

namespace {

/// The text of the link at `path` as the system stores it (a relative
/// target is not made absolute or cleaned); empty when it cannot be read.
QString linkText(const QFileInfo& link)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(link.filePath());
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        // `readlink` does not report a cut text, so a length that fills the buffer may be
        // incomplete: only a shorter one is accepted, else the buffer doubles (256, 512, ...) and
        // the link is read again.
        const ssize_t length = ::readlink(name.constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0)
            return {};
        if (length < buffer.size())
            return QFile::decodeName(buffer.left(length));
        buffer.resize(buffer.size() * 2);
    }
#else
    return link.symLinkTarget();
#endif
}

} // namespace

ConfinedFolder::ConfinedFolder(const QString& folder) : m_dir(folder)
{
    m_dir.makeAbsolute();
    m_folder = QDir::cleanPath(m_dir.absolutePath());
    m_root = resolveLinks(m_folder);
    m_rootExists = !m_root.isEmpty() && QFileInfo(m_root).isDir();
    // The trailing slash ends the later prefix test at a folder boundary: "/a/bc" does not start
    // with "/a/b/". A root that could not be resolved stays empty, which makes `resolve` refuse
    // every path.
    if (!m_root.isEmpty() && !m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString ConfinedFolder::resolve(const QString& path) const
{
    if (m_root.isEmpty() || path.isEmpty())
        return {};
    const QString absolute = QDir::cleanPath(m_dir.absoluteFilePath(path));
    QString resolved;
    if (m_rootExists && absolute.startsWith(m_folder)) {
        // The folder's own part was walked when this was made: what follows
        // it is walked from where its links led.
        QStringList pending = absolute.mid(m_folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        std::reverse(pending.begin(), pending.end());
        // Without its slash the root has the form `walk` expects; "/" becomes the empty text.
        resolved = walk(m_root.chopped(1), std::move(pending));
    } else {
        resolved = resolveLinks(absolute);
    }
    if (resolved.isEmpty())
        return {};
    // The second test admits the folder itself, whose resolved path has no trailing slash.
    if (resolved.startsWith(m_root) || resolved + QLatin1Char('/') == m_root)
        return resolved;
    return {};
}

QString ConfinedFolder::resolveLinks(const QString& absolutePath)
{
    QStringList pending = QDir::fromNativeSeparators(absolutePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::reverse(pending.begin(), pending.end());
    return walk(QString(), std::move(pending));
}

QString ConfinedFolder::walk(QString walked, QStringList pending)
{
    const auto dropLast = [&walked] { walked.truncate(walked.lastIndexOf(QLatin1Char('/'))); };
    int links = 0;
    bool missing = false;
    while (!pending.isEmpty()) {
        const QString part = pending.takeLast();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!walked.isEmpty())
                dropLast();
            missing = false; // what is left existed: look at the next part again
            continue;
        }
        walked += QLatin1Char('/') + part;
        // Nothing below a missing part can be a link, so the rest is appended without asking the
        // disk.
        if (missing)
            continue;
        const QFileInfo info(walked);
        if (!info.isSymLink()) {
            missing = !info.exists();
            continue;
        }
        const QString target = linkText(info);
        // The count runs over the whole walk, so a link to itself ends here on its 41st turn.
        if (++links > MaxLinks || target.isEmpty())
            return {};
        // A relative target starts in the folder holding the link: "/a/l" leading to "../c" goes
        // back to "/a", then walks ".." and "c" to "/c".
        dropLast();
        if (QDir::isAbsolutePath(target))
            walked.clear();
        QStringList parts = QDir::fromNativeSeparators(target).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        std::reverse(parts.begin(), parts.end());
        // The target's parts go on top of the stack, ahead of what followed the link.
        pending += parts;
    }
    return walked.isEmpty() ? QStringLiteral("/") : walked;
}

} // namespace korv
