#pragma once

#include <poiviewmodel/AnnotationModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <QPointer>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QRectF>

namespace korv {

/// A painted item that draws one annotation over the displayed picture, at
/// the item's size. `boundingRect` is the outline of the label that the last
/// paint drew (empty without label).
class POIVIEWMODEL_EXPORT AnnotationItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF boundingRect READ boundingRect NOTIFY boundingRectChanged)

public:
    explicit AnnotationItem(QQuickItem* parent = nullptr);
    ~AnnotationItem() override;

    QRectF boundingRect() const override;
    /// Stores the label outline; emits `boundingRectChanged` unless it equals
    /// the held one (queued to the item's thread when called from the scene
    /// graph's render thread).
    void setPolygon(const QPolygonF& polygon);

signals:
    void boundingRectChanged();

protected:
    /// Disconnects the previous model and repaints on the new model's changes
    /// of text, zoom and undistortion (the subclass adds its geometry).
    void follow(AnnotationModel* previous, AnnotationModel* model);

private:
    QPolygonF m_polygon;
};

class POIVIEWMODEL_EXPORT PointAnnotationItem : public AnnotationItem
{
    Q_OBJECT
    Q_PROPERTY(korv::PointAnnotationModel* point READ point WRITE setPoint)

public:
    explicit PointAnnotationItem(QQuickItem* parent = nullptr);

    PointAnnotationModel* point() const { return m_point; }
    void setPoint(PointAnnotationModel* point);
    void paint(QPainter* painter) override;

private:
    QPointer<PointAnnotationModel> m_point;
};

class POIVIEWMODEL_EXPORT LineAnnotationItem : public AnnotationItem
{
    Q_OBJECT
    Q_PROPERTY(korv::LineAnnotationModel* line READ line WRITE setLine)

public:
    explicit LineAnnotationItem(QQuickItem* parent = nullptr);

    LineAnnotationModel* line() const { return m_line; }
    void setLine(LineAnnotationModel* line);
    void paint(QPainter* painter) override;

private:
    QPointer<LineAnnotationModel> m_line;
};

} // namespace korv
