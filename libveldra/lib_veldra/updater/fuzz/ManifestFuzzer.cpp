// libFuzzer target for update manifests and version texts: every input is
// handed to an update manager as the manifest its store answered, and read as
// a version text. A manifest that is accepted gives a version that may name a
// folder, a server path that stays in the store and, when the module is then
// asked for, a request of exactly that path; the version readers must agree
// with each other.

#include <coretools/Versioning.h>
#include <updater/IStorageDownloader.h>
#include <updater/UpdateManager.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

/// A store that answers the manifest with the input and records the module
/// path asked for.
class InputStore : public korv::IStorageDownloader
{
public:
    InputStore() : korv::IStorageDownloader(nullptr) {}

    QByteArray manifest;
    QStringList requested;

protected:
    QNetworkReply* request(const QString& relativePath) override
    {
        requested << relativePath;
        if (requested.size() == 1)
            emit fileDownloaded(relativePath, manifest);
        else
            emit downloadError();
        return nullptr;
    }
};

class Manager : public korv::UpdateManager
{
public:
    Manager(korv::IStorageDownloader* store, const QString& folder)
        : korv::UpdateManager(store, QStringLiteral("fuzz"), QVersionNumber(1, 2, 3), QStringLiteral("fuzzCheck"), 0,
                              false)
        , folder(folder)
    {
    }
    QString serverPathPrefix() const override { return QStringLiteral("modules/"); }
    QString updateJsonServerPath() const override { return QStringLiteral("modules/update.json"); }
    QString fileName() const override { return QStringLiteral("module-%1.bin").arg(latestVersion()); }
    QString destinationDirLocal() const override { return folder; }
    bool isCompatibleVersion(const QString&) const override { return true; }

    QString folder;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir local;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString text = QString::fromUtf8(input);
    korv::Versioning::parseVersion(text);
    if (korv::Versioning::isValidVersionString(text) && !korv::Versioning::isVersionName(text))
        std::abort(); // a plain version that may not name a folder

    InputStore store;
    store.manifest = input;
    Manager manager(&store, local.path());
    manager.checkUpdate();
    if (manager.state() != korv::IUpdateManager::UpdateFileAvailable) {
        if (manager.state() != korv::IUpdateManager::Error || !manager.filePathOnServer().isEmpty())
            std::abort();
        return 0;
    }
    const QString path = manager.filePathOnServer();
    if (!korv::Versioning::isVersionName(manager.latestVersion()) || path.contains(QStringLiteral("/../"))
        || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        std::abort(); // an accepted manifest names a place outside the store
    manager.download();
    if (store.requested.size() != 2 || store.requested.last() != path
        || manager.state() != korv::IUpdateManager::Error)
        std::abort();
    QDir(local.path()).removeRecursively();
    QDir().mkpath(local.path());
    return 0;
}
