/*
 * Copies what is needed to show a picture, then makes images from that copy alone. The export
 * ignores the zoom and includes the annotations, the view follows the zoom without them, and the
 * scaled image shows the whole picture without them. All three set the colours through
 * PictureGraphics::adjustColours, which leaves a null image as it is.
 */
#include "ShownPicture.h"

#include <mission/IPicture.h>
#include <mission/PictureProperties.h>

#include <QPainter>

namespace korv {

ShownPicture::ShownPicture(const IPicture& picture) : m_source(picture.source())
{
    // Without properties the member defaults stay, which mean no colour change and no zoom.
    if (const PictureProperties* properties = picture.properties()) {
        m_contrast = properties->contrast();
        m_brightness = properties->brightness();
        m_zoom = properties->zoom();
        m_offset = properties->offset();
    }
    for (const Annotation* annotation : picture.annotations()) {
        if (annotation)
            m_annotations.append(AnnotationDrawing(*annotation));
    }
}

ShownPicture::ShownPicture(const QImage& image) : m_source(PictureSource::ofImage(image)) {}

QImage ShownPicture::coloured(QImage image) const
{
    PictureGraphics::adjustColours(image, m_contrast, m_brightness);
    return image;
}

QImage ShownPicture::exported() const
{
    QImage image = m_source.read();
    if (image.isNull())
        return image;
    // Painted into, in place where no one else holds the pixels.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Colours come before annotations, so markers and labels keep their own black, white and grey
    // at any contrast.
    PictureGraphics::adjustColours(image, m_contrast, m_brightness);
    PictureGraphics::drawAnnotations(image, m_annotations);
    return image;
}

QImage ShownPicture::view(const QSize& bound) const
{
    // Unzoomed, the source can deliver the picture at the shown size. A zoomed part needs the full
    // image to cut from.
    if (m_zoom == 1.0 && m_offset.isNull())
        return coloured(bound.isValid() ? m_source.scaled(bound) : m_source.image());
    const QImage image = m_source.image();
    if (image.isNull())
        return image;
    const QSize shownSize = bound.isValid() ? image.size().scaled(bound, Qt::KeepAspectRatio) : image.size();
    // A very thin picture can lose a side to rounding: 1000 × 1 fitted into 100 × 100 gives a
    // height of 0.
    if (shownSize.isEmpty())
        return QImage();
    QImage shown(shownSize, QImage::Format_ARGB32_Premultiplied);
    // Whatever the moved picture does not cover stays black before the colours are set.
    shown.fill(Qt::black);
    {
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The translation below applies to pixels before this scaling. With a picture 400 wide
        // shown 200 wide, zoom 2 and offset 0.25, pixel 200 lands at (200 − 100) × 2 × 200 / 400 =
        // 100.
        painter.scale(m_zoom * shownSize.width() / image.width(), m_zoom * shownSize.height() / image.height());
        painter.translate(-m_offset.x() * image.width(), -m_offset.y() * image.height());
        painter.drawImage(0, 0, image);
    }
    return coloured(shown);
}

QImage ShownPicture::scaled(const QSize& bound) const
{
    return coloured(m_source.scaled(bound));
}

} // namespace korv
