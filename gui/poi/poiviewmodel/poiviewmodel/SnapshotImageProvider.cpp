#include "SnapshotImageProvider.h"

#include "PictureResponse_p.h"

#include <missiondraw/ShownPicture.h>
#include <mission/ISnapshot.h>
#include <mission/SnapshotRegistry.h>

#include <QCoreApplication>
#include <QStringList>

namespace korv {

SnapshotImageProvider::SnapshotImageProvider() : m_jobs(std::make_shared<PictureJobs>(Threads)) {}

SnapshotImageProvider::~SnapshotImageProvider() = default;

QQuickImageResponse* SnapshotImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    auto* response = new PictureResponse;
    const QStringList parts = id.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const bool named = parts.size() >= 2;
    const QString kind = named ? parts.at(parts.size() - 1) : QString();
    const QString snapshotId = named ? parts.at(parts.size() - 2) : QString();
    const QString missing = QCoreApplication::translate("korv::SnapshotImageProvider", "No picture for snapshot %1")
                                .arg(snapshotId.isEmpty() ? id : snapshotId);
    // Snapshots live on the application's thread: what the picture shows is
    // read there, as values; the image is made on the pool. Answered later
    // in any case, as the engine listens to the response only once it has
    // it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [response, named, kind, snapshotId, requestedSize, missing, jobs = std::weak_ptr<PictureJobs>(m_jobs)] {
            const ISnapshot* snapshot = named ? SnapshotRegistry::get().snapshot(snapshotId) : nullptr;
            const IPicture* picture = snapshot ? snapshot->picture() : nullptr;
            const ShownPicture shown = picture ? ShownPicture(*picture) : ShownPicture();
            const std::shared_ptr<PictureJobs> pool = jobs.lock();
            const QString refusal = shown.source().refusal();
            if (shown.isNull() || !refusal.isEmpty() || !pool) {
                response->finish(QImage(), refusal.isEmpty() ? missing : refusal);
                return;
            }
            pool->start(response, [shown, kind, requestedSize](QString*) {
                return imageOf(shown, kind, requestedSize);
            });
        },
        Qt::QueuedConnection);
    return response;
}

QImage SnapshotImageProvider::imageOf(const ShownPicture& picture, const QString& kind, const QSize& requestedSize)
{
    const bool sized = requestedSize.width() >= 0 && requestedSize.height() >= 0;
    QImage image;
    if (kind == QLatin1String("tile")) {
        // Decoded at the size shown, never whole: a tile of a large picture
        // costs what the tile shows.
        const bool asked = requestedSize.width() != -1 || requestedSize.height() != -1;
        image = picture.scaled(asked ? requestedSize : QSize(100, 0));
    } else if (kind == QLatin1String("image")) {
        // Made at the size asked, to which it is stretched anyway.
        image = picture.view(sized ? requestedSize : QSize());
    } else {
        image = picture.scaled(QSize());
    }
    if (sized && !image.isNull())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

} // namespace korv
