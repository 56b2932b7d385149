#include <crashvault/CrashVaultFinder.h>

#include <coretools/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace korv {

CrashVaultFinder::CrashVaultFinder(QObject* parent)
    : QObject(parent)
{
}

CrashVaultFinder::~CrashVaultFinder() = default;

void CrashVaultFinder::getCrashDumps(const QString& robotSerial, const QString& folder)
{
    const QStringList paths = findCrashDumps(folder);
    for (const QString& path : paths) {
        const QString name = getName(robotSerial, path);
        QString text;
        if (!tryReadCrashDump(path, text)) {
            // An empty dump would take the name for good: the file stays for a later retrieval.
            qWarning() << "Could not read crash dump, left on the drone:" << path;
            continue;
        }
        emit crashDumpFound(name, text, path);
    }
}

bool CrashVaultFinder::removeCrashDump(const QString& filePath)
{
    QFile file(filePath);
    // Two imports in a row may both find a dump: the second finds it gone.
    if (file.remove() || !file.exists())
        return true;
    qWarning() << "Could not delete crash dump:" << filePath << file.errorString();
    return false;
}

QStringList CrashVaultFinder::findCrashDumps(const QString& folder)
{
    const QDir dir(folder);
    QStringList paths;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("CRD_*.LOG")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

QString CrashVaultFinder::getName(const QString& robotSerial, const QString& filePath)
{
    return QStringLiteral("%1-%2").arg(robotSerial, QFileInfo(filePath).baseName());
}

QString CrashVaultFinder::readCrashDump(const QString& filePath)
{
    QString text;
    tryReadCrashDump(filePath, text);
    return text;
}

bool CrashVaultFinder::tryReadCrashDump(const QString& filePath, QString& text)
{
    // The drone named it: read only as a regular file of a dump's size,
    // without waiting.
    QByteArray bytes;
    if (!RegularFile::read(filePath, MaxDumpBytes, bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

} // namespace korv
