/*
 * Draws a point or line annotation inside a QML item and keeps the drawing in step with its model.
 * Signals from the model schedule a repaint; the scene graph later calls paint(), which draws the
 * annotation and passes the resulting polygon to the shared base. That polygon then determines the
 * bounding rectangle reported to QML.
 */
#include "AnnotationItem.h"

#include "Logging_p.h"

#include <missiondraw/AnnotationGraphics.h>

#include <QThread>

namespace korv {

AnnotationItem::AnnotationItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

AnnotationItem::~AnnotationItem() = default;

QRectF AnnotationItem::boundingRect() const
{
    // Follows the polygon stored by the last paint, not the item's width and height, so it lags
    // behind a model change until the repaint has run.
    return m_polygon.boundingRect();
}

void AnnotationItem::setPolygon(const QPolygonF& polygon)
{
    // Repaints that yield the same shape stop here, so bindings on the rectangle aren't
    // re-evaluated for nothing.
    if (polygon == m_polygon)
        return;
    m_polygon = polygon;
    // The scene graph may paint on its render thread while the GUI thread
    // waits; the change is then announced on the item's own thread, where
    // QML bindings may run.
    if (QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, &AnnotationItem::boundingRectChanged, Qt::QueuedConnection);
    else
        emit boundingRectChanged();
}

void AnnotationItem::follow(AnnotationModel* previous, AnnotationModel* model)
{
    // The null signal and slot drop every connection from the old model to this item, including
    // the pointChanged or lineChanged one a subclass made, so subclasses needn't undo theirs.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (!model)
        return;
    const auto repaint = [this] { update(); };
    connect(model, &AnnotationModel::textChanged, this, repaint);
    connect(model, &AnnotationModel::zoomChanged, this, repaint);
    connect(model, &AnnotationModel::undistortionChanged, this, repaint);
}

PointAnnotationItem::PointAnnotationItem(QQuickItem* parent) : AnnotationItem(parent) {}

void PointAnnotationItem::setPoint(PointAnnotationModel* point)
{
    if (point == m_point)
        return;
    PointAnnotationModel* previous = m_point;
    m_point = point;
    follow(previous, point);
    if (point)
        connect(point, &PointAnnotationModel::pointChanged, this, [this] { update(); });
}

void PointAnnotationItem::paint(QPainter* painter)
{
    // Null both when no model is set and when the model has no annotation. In either case the
    // polygon of the previous paint stays.
    const PointAnnotation* annotation = m_point ? std::as_const(*m_point).annotation() : nullptr;
    if (!annotation) {
        qCWarning(lcPoiViewModel) << "Point is not defined";
        return;
    }
    setPolygon(PointAnnotationGraphics::draw(annotation, painter, QSizeF(width(), height())));
}

LineAnnotationItem::LineAnnotationItem(QQuickItem* parent) : AnnotationItem(parent) {}

void LineAnnotationItem::setLine(LineAnnotationModel* line)
{
    if (line == m_line)
        return;
    LineAnnotationModel* previous = m_line;
    m_line = line;
    follow(previous, line);
    if (line)
        connect(line, &LineAnnotationModel::lineChanged, this, [this] { update(); });
}

void LineAnnotationItem::paint(QPainter* painter)
{
    const LineAnnotation* annotation = m_line ? std::as_const(*m_line).annotation() : nullptr;
    if (!annotation) {
        qCWarning(lcPoiViewModel) << "Line is not defined";
        return;
    }
    // Scaled to the item's current size; this may run on the render thread, which setPolygon()
    // allows for.
    setPolygon(LineAnnotationGraphics::draw(annotation, painter, QSizeF(width(), height())));
}

} // namespace korv
