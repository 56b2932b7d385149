#pragma once

#include <updaterfakes/updaterfakes_export.h>

#include <updater/IStorageDownloader.h>

#include <QTemporaryDir>

namespace korv {

/// A storage downloader whose store is a temporary folder of its own: a
/// relative path is fetched from that folder through a file:// GET on the
/// network access manager given at construction. Each request is reported
/// by `requestCreated` before the GET is issued. The folder is made with the
/// object and removed with it; tests put the store's files into `folder()`.
/// A file that is not there is whatever the manager answers for that URL
/// (with Qt's own manager an error reply, so `downloadError`).
class UPDATERFAKES_EXPORT TestStorageDownloader : public IStorageDownloader
{
    Q_OBJECT

public:
    TestStorageDownloader(QNetworkAccessManager* manager, QObject* parent);
    ~TestStorageDownloader() override;

    /// The temporary folder that stands for the store.
    QString folder() const;

signals:
    void requestCreated();

protected:
    QNetworkReply* request(const QString& relativePath) override;

private:
    QTemporaryDir m_dir;
};

} // namespace korv
