#include "SnapshotImageProvider.h"

#include <mission/ISnapshot.h>
#include <mission/PictureProperties.h>
#include <mission/SnapshotRegistry.h>

#include <QPainter>

#include <QStringList>

namespace korv {

namespace {

// The part of the picture shown at its zoom, at the picture's size: the
// pixel p of the picture lands at (p - offset × size) × zoom.
QImage view(const QImage& image, const PictureProperties* properties)
{
    if (image.isNull() || !properties || (properties->zoom() == 1.0 && properties->offset().isNull()))
        return image;
    QImage shown(image.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::black);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(properties->zoom(), properties->zoom());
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
    QImage image = picture->resultingImage();
    if (kind == QLatin1String("image"))
        image = view(image, picture->properties());
    if (kind == QLatin1String("tile") && !image.isNull()) {
        if (requestedSize.width() == -1 && requestedSize.height() == -1)
            image = image.scaledToWidth(100, Qt::FastTransformation);
        else
            image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (size)
        *size = image.size();
    if (requestedSize.width() >= 0 && requestedSize.height() >= 0 && !image.isNull())
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

} // namespace korv
