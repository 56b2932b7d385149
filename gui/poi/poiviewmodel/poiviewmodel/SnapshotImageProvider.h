#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <QQuickImageProvider>

namespace korv {

/// Serves snapshot pictures to QML as "image://snapshot/<id>", the id being
/// a snapshot model's `imageId` or `tileId` ("<revision>/<snapshot id>/image"
/// or ".../tile"; only the last two parts are read). An image is the part
/// of the picture that its zoom shows (its view), at the picture's size; a
/// tile is the whole picture scaled to a width of 100 pixels, or into the
/// requested size (a side of 0 or less not bounding it); a requested size
/// is then applied exactly. A tile is decoded at its own size
/// (`IPicture::scaledImage`): showing the tiles of large pictures never
/// decodes them whole; an image asked at a size is made at that size (and
/// decoded so at zoom 1), its size told as the picture's. Unknown ids, and
/// snapshots without a picture, give a null image.
///
/// The provider reads the snapshot registry, which belongs to the GUI
/// thread: it must be installed without asynchronous loading (image type
/// Image, no `ForceAsynchronousImageLoading` flag), and QML images that use
/// it must not set `asynchronous: true`, so that `requestImage` always runs
/// on the GUI thread.
class POIVIEWMODEL_EXPORT SnapshotImageProvider : public QQuickImageProvider
{
public:
    SnapshotImageProvider();
    ~SnapshotImageProvider() override;

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace korv
