#pragma once

#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/Annotation.h>

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>

namespace korv {

/// The QML side of one annotation of a picture. Geometry and text stay in
/// the annotation: every read goes to it, every write is handed to it.
/// Points are given to QML relative to the displayed picture (0…1) and
/// stored in picture coordinates (`PictureProperties::View`).
///
/// A stored point counts as defined when it is not exactly (0, 0). Once the
/// annotation is gone, reads give empty values and writes are ignored.
class POIVIEWMODEL_EXPORT AnnotationModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    AnnotationModel(Annotation* annotation, QObject* parent = nullptr);
    ~AnnotationModel() override;

    virtual const Annotation* annotation() const;
    virtual Annotation* annotation();
    /// Whether every point of the annotation is defined.
    virtual bool ready() const = 0;

    QString text() const;
    void setText(const QString& text);

    QString viewUrl() const { return m_viewUrl; }
    void setViewUrl(const QString& url) { m_viewUrl = url; }

    /// Asks for the annotation's removal (through `deleteAnnotation`).
    Q_INVOKABLE void remove();

    static bool isDefined(const QPointF& point) { return point.x() != 0.0 || point.y() != 0.0; }

signals:
    void textChanged();
    void zoomChanged();
    void undistortionChanged();
    void deleteAnnotation(korv::Annotation* annotation);
    void readyChanged();

protected:
    /// A stored point as QML sees it, and a QML point as it is stored.
    QPointF toView(const QPointF& stored) const;
    QPointF fromView(const QPointF& shown) const;

private:
    QPointer<Annotation> m_annotation;
    QString m_viewUrl;
};

class POIVIEWMODEL_EXPORT PointAnnotationModel : public AnnotationModel
{
    Q_OBJECT
    Q_PROPERTY(QPointF point READ point WRITE setPoint NOTIFY pointChanged)
    Q_PROPERTY(bool pointDefined READ pointDefined NOTIFY pointChanged)

public:
    PointAnnotationModel(PointAnnotation* annotation, QObject* parent = nullptr);

    const PointAnnotation* annotation() const override;
    PointAnnotation* annotation() override;
    bool ready() const override { return pointDefined(); }

    QPointF point() const;
    void setPoint(const QPointF& point);
    bool pointDefined() const;

signals:
    void pointChanged();
};

class POIVIEWMODEL_EXPORT LineAnnotationModel : public AnnotationModel
{
    Q_OBJECT
    Q_PROPERTY(QPointF p1 READ p1 WRITE setP1 NOTIFY lineChanged)
    Q_PROPERTY(QPointF p2 READ p2 WRITE setP2 NOTIFY lineChanged)
    Q_PROPERTY(bool p1Defined READ p1Defined NOTIFY lineChanged)
    Q_PROPERTY(bool p2Defined READ p2Defined NOTIFY lineChanged)

public:
    LineAnnotationModel(LineAnnotation* annotation, QObject* parent = nullptr);

    const LineAnnotation* annotation() const override;
    LineAnnotation* annotation() override;
    bool ready() const override { return p1Defined() && p2Defined(); }

    QPointF p1() const;
    QPointF p2() const;
    /// Moves one end; the other end's stored coordinates stay as they are.
    void setP1(const QPointF& point);
    void setP2(const QPointF& point);
    bool p1Defined() const;
    bool p2Defined() const;

signals:
    void lineChanged();
};

} // namespace korv
