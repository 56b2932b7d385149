#pragma once

#include <missiondraw/missiondraw_export.h>

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class QPainter;

namespace korv {

class Annotation;
class LineAnnotation;
class PointAnnotation;

/// A point or line annotation as it is drawn, in values: read from the
/// annotation on its own thread, drawn on any (an export's worker). Its
/// ends are relative picture coordinates (0…1), its label the text drawn
/// (a line's measurement in the unit system of when it was read).
class MISSIONDRAW_EXPORT AnnotationDrawing
{
public:
    /// Draws nothing.
    AnnotationDrawing() = default;
    /// A point or a line annotation as it is now; any other type, or one
    /// without picture properties to place it, draws nothing.
    explicit AnnotationDrawing(const Annotation& annotation);

    /// Draws over a target of `size` pixels that shows the picture through
    /// `zoom` (relative picture coordinates to view coordinates); returns
    /// the label outline (empty without label).
    QPolygonF draw(QPainter* painter, const QSizeF size, const QTransform& zoom) const;

private:
    enum class Kind
    {
        Nothing,
        Point,
        Line,
    };
    Kind m_kind = Kind::Nothing;
    /// The point, or the line's ends; an end (0, 0) in the picture is not
    /// placed.
    QLineF m_line;
    bool m_firstPlaced = false;
    bool m_secondPlaced = false;
    QString m_label;
};

/// Draws a point annotation: its marker and, when it has a text, its label.
class MISSIONDRAW_EXPORT PointAnnotationGraphics
{
public:
    PointAnnotationGraphics() = delete;

    /// Draws over a target of `size` pixels; returns the label outline (empty
    /// without label). A point still at (0, 0) is not placed: nothing is
    /// drawn.
    static QPolygonF draw(const PointAnnotation* annotation, QPainter* painter, const QSizeF size);
};

/// Draws a line annotation: the line, a marker per placed end and a label
/// of its text and measurement, turned along the line (within ±45°).
class MISSIONDRAW_EXPORT LineAnnotationGraphics
{
public:
    LineAnnotationGraphics() = delete;

    static QPolygonF draw(const LineAnnotation* annotation, QPainter* painter, const QSizeF size);
    /// "<length> ±<uncertainty> <unit>" of a measured line in the current
    /// unit system (whole millimetres, or inches with up to two decimals);
    /// the uncertainty is a tenth of the length, at least 5 mm. Empty when
    /// the line is not measured or its length is unknown.
    static QString getMeasurement(const LineAnnotation* annotation);
};

/// Burns annotations into an image, and sets its colours as shown.
class MISSIONDRAW_EXPORT PictureGraphics
{
public:
    PictureGraphics() = delete;

    /// Paints every point and line annotation of the list, in order, onto
    /// the image in its own pixels; other types are skipped. The image is
    /// the whole picture: the zoom and pan it is shown with on screen do not
    /// move anything drawn into it.
    static void drawAnnotations(QImage& image, const QList<Annotation*>& annotations);
    /// The same with annotations read before (`AnnotationDrawing`).
    static void drawAnnotations(QImage& image, const QList<AnnotationDrawing>& annotations);

    /// Applies a picture's contrast and brightness as the screen shows them:
    /// each colour channel c becomes contrast × (c − 128) + 128 + brightness,
    /// rounded and held within 0 and 255 (alpha unchanged); the video's
    /// picture is adjusted the same way. Contrast 1 and brightness 0 change
    /// nothing; a value that is not finite counts as those. The image takes
    /// a 32-bit format (an opaque one stays opaque).
    static void adjustColours(QImage& image, double contrast, double brightness);
};

} // namespace korv
