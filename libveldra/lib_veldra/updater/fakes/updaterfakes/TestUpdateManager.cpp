#include "updaterfakes/TestUpdateManager.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcUpdaterFakes, "updaterfakes.default")

/// Why the application's settings may not be written now, or an empty text
/// when they live in Qt's test-mode folder. Outside test mode the settings
/// are not touched at all, so their location is not fixed too early.
QString settingsRefusal()
{
    if (!QStandardPaths::isTestModeEnabled())
        return QStringLiteral("Qt's test mode is off");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = QSettings().fileName();
    if (folder.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
        return QStringLiteral("the settings file %1 is outside the test-mode folder %2").arg(file, folder);
    return QString();
}
} // namespace

TestUpdateManager::TestUpdateManager(IStorageDownloader* downloader, const QString& moduleName,
                                     QVersionNumber currentVersion, QObject* parent)
    : UpdateManager(downloader, moduleName, currentVersion, QLatin1String(settingsKey), 1, false, parent)
{
}

TestUpdateManager::~TestUpdateManager() = default;

QString TestUpdateManager::updateJsonServerPath() const
{
    return QStringLiteral("update.json");
}

QString TestUpdateManager::fileName() const
{
    return QStringLiteral("file.txt");
}

QString TestUpdateManager::destinationDirLocal() const
{
    return m_dir.path();
}

bool TestUpdateManager::isCompatibleVersion(const QString& version) const
{
    Q_UNUSED(version)
    return true;
}

bool TestUpdateManager::installSpecific(const QString& file)
{
    Q_UNUSED(file)
    return true;
}

void TestUpdateManager::onUpdateJsonDownloaded(const QJsonObject& manifest)
{
    const QString refusal = settingsRefusal();
    if (!refusal.isEmpty()) {
        qCWarning(lcUpdaterFakes).noquote() << "Manifest refused, the test update manager writes no settings:"
                                            << refusal;
        setState(Error);
        return;
    }
    UpdateManager::onUpdateJsonDownloaded(manifest);
}

} // namespace korv
