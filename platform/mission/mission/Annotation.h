#pragma once

#include <mission/PictureProperties.h>
#include <mission/mission_export.h>

#include <units/Length.h>

#include <QLineF>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>

namespace korv {

/// A note drawn on a picture. Its geometry (in the subclasses) is stored in
/// picture coordinates (see `PictureProperties`); a stored point (0, 0)
/// means "not placed yet". The picture that holds an annotation owns it.
class MISSION_EXPORT Annotation : public QObject
{
    Q_OBJECT

public:
    enum Type : int {
        Generic = 0,
        Point = 1,
        Line = 2,
        Circle = 3,
    };
    Q_ENUM(Type)

    /// An annotation of the given type over the properties of its picture
    /// (which must outlive it, or it reads null).
    Annotation(Type type, const PictureProperties* properties, QObject* parent = nullptr);
    ~Annotation() override;

    Type type() const { return m_type; }
    QString text() const { return m_text; }
    /// Stores the text; emits `textChanged` when it differs.
    void setText(const QString& text);
    const PictureProperties* pictureProperties() const { return m_properties; }

    /// A new annotation of the same kind, text and geometry over `properties`
    /// (without parent).
    virtual Annotation* copy(const PictureProperties* properties) const;

signals:
    void textChanged();

private:
    Type m_type;
    QString m_text;
    QPointer<const PictureProperties> m_properties;
};

/// An annotation that marks one point.
class MISSION_EXPORT PointAnnotation : public Annotation
{
    Q_OBJECT

public:
    explicit PointAnnotation(const PictureProperties* properties, QObject* parent = nullptr);

    PointAnnotation* copy(const PictureProperties* properties) const override;

    QPointF position() const { return m_position; }
    /// Stores the position; emits `positionChanged` when it differs.
    void setPosition(const QPointF& position);

signals:
    void positionChanged();

private:
    QPointF m_position;
};

/// An annotation along a line from p1 to p2, measured or not.
class MISSION_EXPORT LineAnnotation : public Annotation
{
    Q_OBJECT

public:
    explicit LineAnnotation(const PictureProperties* properties, QObject* parent = nullptr);

    LineAnnotation* copy(const PictureProperties* properties) const override;

    QLineF line() const { return m_line; }
    /// Stores the line; emits `lineChanged` when it differs.
    void setLine(const QLineF& line);
    bool isMeasured() const { return m_measured; }
    void setMeasured(bool measured);
    /// The length the line covers in the scene: its length in picture pixels
    /// times the picture's `pixelLength`, in that length's unit. Invalid when
    /// the pixel length is unknown or an end is not placed.
    Length lineLength() const;

signals:
    void lineChanged();

private:
    QLineF m_line;
    bool m_measured = false;
};

} // namespace korv
