#include "SnapshotImageProvider.h"

#include <mission/ISnapshot.h>
#include <mission/PictureProperties.h>
#include <mission/SnapshotRegistry.h>

#include <QPainter>

#include <QStringList>

namespace korv {

namespace {

// The part of the picture shown at its zoom, fitted into `size` (at the
// picture's size when no size is given): the pixel p of the picture lands at
// (p - offset × size) × zoom, scaled to the view. At zoom 1 the view is the
// picture scaled, decoded at that size.
QImage view(const IPicture& picture, const QSize& size)
{
    const PictureProperties* properties = picture.properties();
    if (!properties || (properties->zoom() == 1.0 && properties->offset().isNull()))
        return size.isValid() ? picture.scaledImage(size) : picture.resultingImage();
    const QImage image = picture.resultingImage();
    if (image.isNull())
        return image;
    const QSize shownSize = size.isValid() ? image.size().scaled(size, Qt::KeepAspectRatio) : image.size();
    if (shownSize.isEmpty())
        return QImage();
    QImage shown(shownSize, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(properties->zoom() * shownSize.width() / image.width(),
                  properties->zoom() * shownSize.height() / image.height());
    painter.translate(-properties->offset().x() * image.width(), -properties->offset().y() * image.height());
    painter.drawImage(0, 0, image);
    return shown;
}

} // namespace

SnapshotImageProvider::SnapshotImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

SnapshotImageProvider::~SnapshotImageProvider() = default;

QImage SnapshotImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QStringList parts = id.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return QImage();
    const QString kind = parts.at(parts.size() - 1);
    const QString snapshotId = parts.at(parts.size() - 2);
    const ISnapshot* snapshot = SnapshotRegistry::get().snapshot(snapshotId);
    if (!snapshot)
        return QImage();
    const IPicture* picture = snapshot->picture();
    if (!picture)
        return QImage();
    const bool sized = requestedSize.width() >= 0 && requestedSize.height() >= 0;
    QImage image;
    QSize natural;
    if (kind == QLatin1String("tile")) {
        // Decoded at the size shown, never whole: a tile of a large picture
        // costs what the tile shows.
        const bool asked = requestedSize.width() != -1 || requestedSize.height() != -1;
        image = picture->scaledImage(asked ? requestedSize : QSize(100, 0));
        natural = image.size();
    } else if (kind == QLatin1String("image")) {
        // Made at the size asked, to which it is stretched anyway; its size
        // is told as the picture's.
        image = view(*picture, sized ? requestedSize : QSize());
        const QSize pictureSize = picture->properties() ? picture->properties()->imageSize() : QSize();
        natural = sized && !image.isNull() && pictureSize.isValid() ? pictureSize : image.size();
    } else {
        image = picture->resultingImage();
        natural = image.size();
    }
    if (size)
        *size = natural;
    if (sized && !image.isNull())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

} // namespace korv
