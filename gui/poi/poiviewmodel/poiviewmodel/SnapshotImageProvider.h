#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <QQuickAsyncImageProvider>

#include <memory>

namespace korv {

class PictureJobs;
class ShownPicture;

/// Serves snapshot pictures to QML as "image://snapshot/<id>", the id being
/// a snapshot model's `imageId` or `tileId` ("<revision>/<snapshot id>/image"
/// or ".../tile"; only the last two parts are read). Each picture is shown
/// as the screen shows it (`ShownPicture`): its contrast and brightness set.
/// An image is the part of the picture that its zoom shows (its view), at
/// the picture's size; a tile is the whole picture scaled to a width of 100
/// pixels, or into the requested size (a side of 0 or less not bounding
/// it); a requested size is then applied exactly. A tile is decoded at its
/// own size: showing the tiles of large pictures never decodes them whole;
/// an image asked at a size is made at that size (and decoded so at
/// zoom 1). Any other kind is the whole picture.
///
/// It answers asynchronously, so that no picture is ever decoded on the
/// window's thread: `requestImageResponse` may be called on any thread (Qt
/// calls it on its pixmap reader's). The snapshot is looked up, and what
/// its picture shows read as values, on the application object's thread,
/// where snapshots live; the image is then made on threads of the
/// provider's own, at most `Threads` at once, so that the decoded pictures
/// in flight stay few however many a list asks for. A request cancelled
/// before its picture is made decodes nothing. An id that names no
/// snapshot, or a snapshot without a picture (or one the image reader
/// refuses, see `PictureSource::refusal`), ends with an error and no image.
class POIVIEWMODEL_EXPORT SnapshotImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr int Threads = 2;

    SnapshotImageProvider();
    ~SnapshotImageProvider() override;

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    /// The image of the kind ("image", "tile" or another) made from the
    /// picture for the requested size, as described above; any thread.
    static QImage imageOf(const ShownPicture& picture, const QString& kind, const QSize& requestedSize);

private:
    std::shared_ptr<PictureJobs> m_jobs;
};

} // namespace korv
