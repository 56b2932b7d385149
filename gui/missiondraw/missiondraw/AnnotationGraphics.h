#pragma once

#include <missiondraw/missiondraw_export.h>

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace korv {

class Annotation;
class LineAnnotation;
class PointAnnotation;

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

/// Burns annotations into an image.
class MISSIONDRAW_EXPORT PictureGraphics
{
public:
    PictureGraphics() = delete;

    /// Paints every point and line annotation of the list, in order, onto
    /// the image in its own pixels; other types are skipped. The image is
    /// the whole picture: the zoom and pan it is shown with on screen do not
    /// move anything drawn into it.
    static void drawAnnotations(QImage& image, const QList<Annotation*>& annotations);
};

} // namespace korv
