/*
 * Runs the update flow as a state machine driven by the downloader's signals. checkUpdate asks for
 * the manifest, onUpdateJsonDownloaded checks it and keeps what it says about the module, download
 * reuses a matching local file or streams a new one, and install hands that file to
 * installSpecific. The state decides how a downloader signal is read, so it is set before each
 * request. Failures of a running step lead to setState(Error), which calls setFinished(false),
 * while download or install called in the wrong state only warns.
 */
#include "updater/UpdateManager.h"

#include "updater/IStorageDownloader.h"
#include "updater/UpdateChannel.h"
#include "updater/UpdaterLogging_p.h"

#include <coretools/FilesUtils.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>
#include <coretools/Versioning.h>
#include <tasks/TaskScheduler.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace korv {

namespace {

constexpr int updateTaskPriority = 3;

// The hex text is lower case, as is the checksum kept from the manifest, so the two can be
// compared as strings.
QString sha256Of(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The downloader is kept as a plain pointer and not deleted here, so it must outlive its use by
// this object. Its signals are connected once, for the manifest and the module alike.
UpdateManager::UpdateManager(IStorageDownloader* downloader, const QString& moduleName,
                             const QVersionNumber& currentVersion, const QString& lastCheckSettingsKey,
                             qint64 minimumHoursBetweenChecks, bool taskFlag, QObject* parent)
    : IUpdateManager(moduleName, currentVersion, parent)
    , m_lastCheckSettingsKey(lastCheckSettingsKey)
    , m_minimumHoursBetweenChecks(minimumHoursBetweenChecks)
    , m_updateTask(Task::create())
    , m_downloader(downloader)
{
    m_updateTask->info()->setInfo(tr("Updating %1").arg(moduleName), QString(), QStringLiteral("update_manager"),
                                  taskFlag);
    m_updateTask->info()->setResources(0.0);
    if (m_downloader) {
        connect(m_downloader, &IStorageDownloader::fileDownloaded, this, &UpdateManager::onFileDownloaded);
        connect(m_downloader, &IStorageDownloader::fileSaved, this, &UpdateManager::onFileSaved);
        connect(m_downloader, &IStorageDownloader::downloadError, this, &UpdateManager::onFileDownloadError);
        // Negative counts become 0 before the unsigned cast. A total of -1 would otherwise turn
        // into 18446744073709551615.
        connect(m_downloader, &IStorageDownloader::fileDownloadProgress, this,
                [this](qlonglong current, qlonglong total) {
                    onFileDownloadProgressChanged(qulonglong(qMax<qlonglong>(0, current)),
                                                  qulonglong(qMax<qlonglong>(0, total)));
                });
    }
}

UpdateManager::~UpdateManager() = default;

QString UpdateManager::latestVersion() const
{
    return m_latestVersion;
}

QStringList UpdateManager::releaseNotes() const
{
    return m_releaseNotes;
}

QString UpdateManager::filePathLocal() const
{
    return m_filePathLocal;
}

QString UpdateManager::filePathOnServer() const
{
    return m_filePathOnServer;
}

// Also true before a manifest was read, because the empty version is not newer than the current
// one.
bool UpdateManager::upToDate() const
{
    return !isNewerVersion(m_latestVersion);
}

QString UpdateManager::serverPathPrefix() const
{
    return QString();
}

QString UpdateManager::destinationDirLocal() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Set it before download(), which is where the task is queued. The scheduler is not owned.
void UpdateManager::setTaskScheduler(TaskScheduler* scheduler)
{
    m_taskScheduler = scheduler;
}

TaskScheduler* UpdateManager::taskScheduler() const
{
    return m_taskScheduler;
}

void UpdateManager::setUpdateChannel(UpdateChannel* channel)
{
    m_updateChannel = channel;
}

QString UpdateManager::updateChannel() const
{
    return m_updateChannel ? m_updateChannel->get() : QString();
}

TaskPtr UpdateManager::updateTask() const
{
    return m_updateTask;
}

// The state comes first because the downloader may emit downloadError before downloadFile returns,
// as it does for a store that is not configured. Set afterwards, the state would overwrite Error.
void UpdateManager::checkUpdate()
{
    setState(DownloadUpdateFile);
    const QString path = updateJsonServerPath();
    if (m_downloader)
        m_downloader->downloadFile(path, MaxManifestBytes);
}

void UpdateManager::download()
{
    // Since the state moves on just below, a second call during a running download stops here too.
    if (state() != UpdateFileAvailable) {
        qCWarning(lcUpdateModule) << "Error: Updater has not downloaded the update description, current state:"
                                  << stateName(state());
        return;
    }
    setState(DownloadModule);
    m_downloadTask = m_updateTask->info()->addSubTask(tr("Downloading..."), QString(),
                                                      QStringLiteral("update_manager_download"));
    m_downloadTask->start();
    // The scheduler only receives the task; the transfer is started further down, with or without
    // one.
    if (m_taskScheduler)
        m_taskScheduler->addTask(m_updateTask, updateTaskPriority, QString());

    // The path is made absolute and kept, because onFileSaved later compares the saved path with
    // this exact text.
    m_filePathLocal = QFileInfo(QDir(destinationDirLocal()).filePath(fileName())).absoluteFilePath();
    emit filePathLocalChanged();

    QFile cached(m_filePathLocal);
    // exists() follows links and is false for a link whose target is gone, so links are tested
    // separately and such a leftover is removed as well.
    if (cached.exists() || QFileInfo(m_filePathLocal).isSymLink()) {
        // Only a regular file is taken, and read without waiting.
        bool usable = RegularFile::check(m_filePathLocal, MaxModuleBytes)
            && (m_expectedSize < 0 || cached.size() == m_expectedSize);
        // Hashing reads the whole file, which may be up to 8 GiB, so it runs only after the cheap
        // type and size checks have passed.
        if (usable && !m_expectedSha256.isEmpty()) {
            QFile opened;
            usable = RegularFile::open(opened, m_filePathLocal, MaxModuleBytes);
            if (usable) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                // addData reads the file in pieces up to its end and gives false when reading
                // fails, which counts as a mismatch.
                usable = hash.addData(&opened) && QString::fromLatin1(hash.result().toHex()) == m_expectedSha256;
            }
        }
        if (!usable) {
            qCWarning(lcUpdateModule) << "Cached file does not match the manifest, fetching it again:"
                                      << m_filePathLocal;
            QFile::remove(m_filePathLocal);
        }
        if (usable) {
            qCInfo(lcUpdateModule) << "File already downloaded:" << m_filePathLocal;
            if (m_expectedSha256.isEmpty())
                qCWarning(lcUpdateModule) << "No checksum in the update manifest, file not verified:"
                                          << m_filePathLocal;
            // This ends the step within the call: downloaded is emitted before download() returns,
            // with inCache true.
            finishModuleDownload(true);
            return;
        }
    }
    if (m_downloader) {
        qCInfo(lcUpdateModule) << "Downloading file:" << m_filePathOnServer << "to" << m_filePathLocal;
        IStorageDownloader::FileExpectation expected;
        expected.maxBytes = MaxModuleBytes;
        expected.size = m_expectedSize;
        // fromHex skips characters that are not hexadecimal, so the bytes are encoded again and
        // compared with the text. "12zz34" gives the bytes 12 34, then "1234", which differs.
        // "xyz" gives no bytes at all, which the downloader would take as "do not check"; the
        // single byte set below prevents that, as a SHA-256 has 32 bytes.
        expected.sha256 = QByteArray::fromHex(m_expectedSha256.toLatin1());
        if (!m_expectedSha256.isEmpty() && expected.sha256.toHex() != m_expectedSha256.toLatin1())
            expected.sha256 = QByteArray(1, '\0'); // not a SHA-256: no file matches it
        m_downloader->downloadToFile(m_filePathOnServer, m_filePathLocal, expected);
    }
}

// Runs installSpecific within the call, so the result is known and published before it returns.
void UpdateManager::install()
{
    if (state() != ModuleAvailable) {
        qCWarning(lcUpdateModule) << "Error: UpdateWorker has not downloaded the module, current state:"
                                  << stateName(state());
        return;
    }
    setState(InstallModule);
    m_installTask = m_updateTask->info()->addSubTask(tr("Installing..."), QString(),
                                                     QStringLiteral("update_manager_install"));
    m_installTask->start();
    const bool result = installSpecific(m_filePathLocal);
    qCInfo(lcUpdateModule) << "Installation of version" << m_latestVersion << "finished:" << result;
    m_installTask->setProgress(1, 1);
    m_installTask->setResult(result, tr("Error during module installation."));
    if (result) {
        setState(ModuleInstalled);
        emit installed(m_filePathLocal, m_latestVersion);
    } else {
        // Entering Error also calls setFinished(false), so the failed installation needs no
        // further report here.
        setState(Error);
    }
}

// Changes no state itself. The aborted reply ends as downloadError, and onFileDownloadError then
// moves the flow to Error. Outside the two downloading states it does nothing.
void UpdateManager::cancel() const
{
    if ((state() == DownloadUpdateFile || state() == DownloadModule) && m_downloader)
        m_downloader->abortCurrentDownload();
}

// finished is emitted before the task gets its result, so a directly connected slot runs while the
// task is still open.
void UpdateManager::setFinished(bool success)
{
    emit finished(success);
    m_updateTask->info()->setResult(success, QString());
    m_updateTask->onFinished();
}

// The default does nothing and succeeds, which takes the flow to ModuleInstalled. Subclasses with
// a real installation step override it.
bool UpdateManager::installSpecific(const QString& filePath)
{
    Q_UNUSED(filePath)
    return true;
}

bool UpdateManager::isStorePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return false;
    // Refusing "%" also rules out encoded forms such as "%2e%2e", which the segment test below
    // would not recognise.
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c.unicode() < 0x20)
            return false;
    }
    // Whole segments are compared: "a/../b" is refused, while "a..b/c" is accepted. An empty path
    // is accepted too.
    return !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void UpdateManager::onUpdateJsonDownloaded(const QJsonObject& manifest)
{
    const QString version = manifest.value(QStringLiteral("version")).toString();
    const QJsonValue size = manifest.value(QStringLiteral("size"));
    // A missing size is allowed, but one of another type is not. The range is tested before the
    // cast because converting a double outside the range of qint64 is undefined. The last test
    // refuses fractions: 1024.5 is cast to 1024 and no longer equals itself.
    const bool sizeUsable = size.isUndefined()
        || (size.isDouble() && size.toDouble() >= 0 && size.toDouble() <= double(MaxModuleBytes)
            && size.toDouble() == double(qint64(size.toDouble())));
    if (state() != DownloadUpdateFile || !manifest.contains(QStringLiteral("version"))
        || !manifest.contains(QStringLiteral("path")) || !manifest.contains(QStringLiteral("notes"))
        || !Versioning::isVersionName(version) || !sizeUsable) {
        qCWarning(lcUpdateModule) << "Error: Unrecognized JSON format";
        setState(Error);
        return;
    }
    const QString path = manifest.value(QStringLiteral("path")).toString();
    // Checked before anything from the manifest is stored, so a refused path leaves the earlier
    // version, notes and server path as they were.
    if (!isStorePath(path)) {
        qCWarning(lcUpdateModule) << "Error: the manifest's path leaves the store:" << path;
        setState(Error);
        return;
    }
    setState(UpdateFileAvailable);

    m_latestVersion = version;
    emit latestVersionChanged();

    m_releaseNotes.clear();
    const QJsonArray notes = manifest.value(QStringLiteral("notes")).toArray();
    for (const QJsonValue& note : notes)
        m_releaseNotes.append(note.toString());

    // Lower case matches the output of toHex, so a manifest may write its checksum in capitals.
    m_expectedSha256 = manifest.value(QStringLiteral("sha256")).toString().toLower();
    m_expectedSize = size.isUndefined() ? -1 : qint64(size.toDouble());
    // With an empty prefix, path "modules/x", version "2.0.0" and file name "x.zip" this gives
    // "modules/x/2.0.0/x.zip". The single arg call does not expand a "%1" inside the values.
    m_filePathOnServer = QStringLiteral("%1%2/%3/%4").arg(serverPathPrefix(), path, m_latestVersion, fileName());
    // Reached only for an accepted manifest, so a failed check does not postpone the next one.
    saveLastQueryNow();

    bool isUpToDate = true;
    bool compatible = true;
    if (isNewerVersion(m_latestVersion)) {
        isUpToDate = false;
        if (isCompatibleVersion(m_latestVersion)) {
            qCInfo(lcUpdateModule) << "Found new version:" << m_latestVersion << ", current:" << currentVersion();
        } else {
            qCInfo(lcUpdateModule) << "New version not compatible with current version of Lumeris";
            // Incompatibility is only reported. The state stays UpdateFileAvailable, and the
            // receiver of updateChecked decides whether to call download().
            compatible = false;
        }
    } else {
        qCInfo(lcUpdateModule) << "Already using the latest version:" << m_latestVersion << currentVersion();
    }
    // Emitted last, when the state and the stored fields are all set, so a slot may call
    // download() directly.
    emit updateChecked(isUpToDate, compatible, m_latestVersion, m_releaseNotes);
}

bool UpdateManager::isEnoughTimeElapsedSinceLastCheck() const
{
    const QString channel = updateChannel();
    qCInfo(lcUpdateModule) << "Using update channel:" << channel;
    // Only the release channel is held to the waiting time. Without an UpdateChannel the name is
    // empty, so the check is allowed as well.
    if (channel != UpdateChannel::releaseChannel())
        return true;
    const QDateTime last = readLastQueryDate();
    if (!last.isValid())
        return true;
    // Only full hours count. With a minimum of 24, 86399 seconds are truncated to 23 and refused,
    // while 86400 seconds give 24 and pass.
    const float hours = float(last.secsTo(QDateTime::currentDateTimeUtc())) / 3600.0f;
    return qint64(std::trunc(hours)) >= m_minimumHoursBetweenChecks;
}

bool UpdateManager::isNewerVersion(const QString& version) const
{
    return Versioning::parseVersion(version) > currentVersion();
}

QDateTime UpdateManager::readLastQueryDate() const
{
    // A missing key reads as -1 and text that is not a number as 0. Both give an invalid date,
    // which the caller takes as "never checked".
    const qint64 seconds = QSettings().value(m_lastCheckSettingsKey, -1).toLongLong();
    if (seconds <= 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

void UpdateManager::saveLastQueryNow() const
{
    QSettings().setValue(m_lastCheckSettingsKey, QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
}

void UpdateManager::setFilePathLocal(const QString& path)
{
    m_filePathLocal = path;
}

bool UpdateManager::writeFile(const QByteArray& content) const
{
    qCInfo(lcUpdateModule) << "Saving new installer as:" << m_filePathLocal;
    const QFileInfo info(m_filePathLocal);
    // The folder is made first, because the destination may not exist yet on a first download.
    FilesUtils::ensureFolder(info.absoluteDir());
    QString reason;
    if (!WholeFileWriter::writeFile(m_filePathLocal, content, &reason)) {
        qCWarning(lcUpdateModule).noquote().nospace() << "Failed to write installer file " << m_filePathLocal << ": "
                                                      << reason;
        return false;
    }
    return true;
}

// The signal does not say which request it answers, so the state decides. A manifest is parsed
// here; module content delivered in memory is checked and written by onModuleDownloaded.
void UpdateManager::onFileDownloaded(QString filePath, QByteArray fileContent)
{
    if (state() == DownloadUpdateFile) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(fileContent, &error);
        if (error.error != QJsonParseError::NoError) {
            qCWarning(lcUpdateModule) << "Error: JSON parsing issue:" << error.errorString();
            setState(Error);
            return;
        }
        // For a document that is not an object, object() is empty, so the required keys are
        // missing and the manifest is refused there.
        onUpdateJsonDownloaded(document.object());
    } else if (state() == DownloadModule) {
        onModuleDownloaded(filePath, fileContent);
    } else {
        qCWarning(lcUpdateModule) << "Error: wrong state:" << stateName(state());
        setState(Error);
    }
}

// The downloader has already compared size and SHA-256 before putting the file in place, so
// nothing is hashed again here. The path must be the one chosen by the current download().
void UpdateManager::onFileSaved(QString filePath, QString localPath)
{
    Q_UNUSED(filePath)
    if (state() != DownloadModule || localPath != m_filePathLocal) {
        qCWarning(lcUpdateModule) << "Error: wrong state:" << stateName(state());
        setState(Error);
        return;
    }
    if (m_downloadTask)
        m_downloadTask->setProgress(1, 1);
    if (m_expectedSha256.isEmpty())
        qCWarning(lcUpdateModule) << "No checksum in the update manifest, file not verified:" << m_filePathLocal;
    if (m_downloadTask)
        m_downloadTask->setSucceeded(QString());
    finishModuleDownload(false);
}

void UpdateManager::onModuleDownloaded(const QString& filePath, const QByteArray& content)
{
    if (m_downloadTask)
        m_downloadTask->setProgress(1, 1);
    // Tested before writing, so content with a wrong checksum never reaches the local path.
    if (!checksumMatches(filePath, content)) {
        qCWarning(lcUpdateModule) << "Error: Checksum mismatch";
        if (m_downloadTask)
            m_downloadTask->setFailed(tr("Failed to download module"));
        setState(Error);
        return;
    }
    if (!writeFile(content)) {
        if (m_downloadTask)
            m_downloadTask->setFailed(tr("Failed to download module"));
        setState(Error);
        return;
    }
    if (m_expectedSha256.isEmpty())
        qCWarning(lcUpdateModule) << "No checksum in the update manifest, file not verified:" << m_filePathLocal;
    if (m_downloadTask)
        m_downloadTask->setSucceeded(QString());
    finishModuleDownload(false);
}

void UpdateManager::finishModuleDownload(bool inCache)
{
    // The state is set before the signal so that a slot of downloaded can call install() at once
    // and pass its state check.
    setState(ModuleAvailable);
    emit downloaded(m_filePathLocal, m_latestVersion, m_releaseNotes, inCache);
}

bool UpdateManager::checksumMatches(const QString& filePath, const QByteArray& content) const
{
    if (m_expectedSha256.isEmpty())
        return true;
    // The downloader hashed the bytes as they arrived; hash here only when it could not.
    const QByteArray arrived = m_downloader ? m_downloader->sha256(filePath) : QByteArray();
    const QString actual = arrived.isEmpty() ? sha256Of(content) : QString::fromLatin1(arrived.toHex());
    return actual == m_expectedSha256;
}

void UpdateManager::onFileDownloadProgressChanged(qulonglong current, qulonglong total) const
{
    qCDebug(lcUpdateModule) << "Update download progress " << current << "/" << total;
    // Progress of the manifest is only logged. The state is tested as well as the pointer, since
    // m_downloadTask may still be the subtask of an earlier run.
    if (state() == DownloadModule && m_downloadTask)
        m_downloadTask->setProgress(current, total);
}

void UpdateManager::onFileDownloadError()
{
    qCWarning(lcUpdateModule) << "Error: Download error";
    // The subtask is marked failed before setState(Error), which finishes the task it belongs to.
    if (state() == DownloadModule && m_downloadTask)
        m_downloadTask->setFailed(tr("Failed to download module"));
    setState(Error);
}

void UpdateManager::onInstallProgressChanged(qulonglong current, qulonglong total) const
{
    qCDebug(lcUpdateModule) << "Installing:" << current << total;
    // Before the first install() there is no subtask, and the progress is only logged.
    if (m_installTask)
        m_installTask->setProgress(current, total);
}

} // namespace korv
