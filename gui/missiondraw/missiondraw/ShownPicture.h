#pragma once

#include <missiondraw/AnnotationGraphics.h>
#include <missiondraw/missiondraw_export.h>

#include <mission/PictureSource.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

namespace korv {

class IPicture;

/// A picture as the screen shows it, in values that any thread may copy and
/// read: where its image comes from (`PictureSource`), its contrast and
/// brightness, its zoom and offset, and its annotations
/// (`AnnotationDrawing`). It is read from the picture on the picture's own
/// thread, which costs no decoding; the images below are then made on
/// whichever thread asks (a view's or an export's worker), the picture no
/// longer read. The picture's stored image is never changed: its colours are
/// set on what is made from it.
class MISSIONDRAW_EXPORT ShownPicture
{
public:
    /// No picture.
    ShownPicture() = default;
    /// The picture as it is now.
    explicit ShownPicture(const IPicture& picture);
    /// An image shown as it is: no colour change, no zoom, no annotation.
    explicit ShownPicture(const QImage& image);

    bool isNull() const { return m_source.isNull(); }
    const PictureSource& source() const { return m_source; }
    /// The picture's size (its file's header for a file).
    QSize size() const { return m_source.size(); }
    double contrast() const { return m_contrast; }
    double brightness() const { return m_brightness; }

    /// The whole picture as exports write it: its colours as set and its
    /// annotations drawn in its own pixels, whatever part the screen shows.
    /// Decoded for this once (`PictureSource::read`) and not kept. Null
    /// without an image, or when it cannot be decoded.
    QImage exported() const;
    /// The part of the picture its zoom shows, fitted into `bound` (at the
    /// picture's size when `bound` is not valid), its colours as set; the
    /// annotations are not drawn (the screen draws them above it). The
    /// picture pixel p lands at (p − offset × size) × zoom, scaled to the
    /// view. At zoom 1 the picture is decoded at the size shown.
    QImage view(const QSize& bound) const;
    /// The whole picture scaled into `bound` (`PictureSource::scaled`), its
    /// colours as set.
    QImage scaled(const QSize& bound) const;

private:
    /// The image with its colours as set.
    QImage coloured(QImage image) const;

    PictureSource m_source;
    double m_contrast = 1;
    double m_brightness = 0;
    double m_zoom = 1;
    QPointF m_offset;
    QList<AnnotationDrawing> m_annotations;
};

} // namespace korv
