#pragma once

#include <viewer/viewer_export.h>

#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

namespace korv {

/// One measured value as the readout shows it: the number as text (two
/// decimals) and its unit, in the unit system the user chose
/// (`MeasurementSystemModel::system`): metres or feet for a length (`power`
/// 1), square metres or square feet for an area (`power` 2). A change of the
/// unit system emits `unitChanged`, and `textChanged` when the text differs.
class VIEWER_EXPORT SelectionValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY unitChanged)

public:
    SelectionValue(int power, QObject* parent);

    const QString& text() const { return m_text; }
    QString unit() const { return unitOf(m_power); }
    /// The value in metres (to the power given at construction).
    double value() const { return m_value; }
    void setValue(double value);

    /// The symbol of the chosen unit of length to `power` ("m", "ft²").
    static QString unitOf(int power);
    /// `metres` (to `power`) in the chosen unit, with two decimals.
    static QString textOf(double metres, int power);

signals:
    void textChanged();
    void unitChanged();

private:
    void refresh();

    int m_power;
    double m_value = 0.0;
    QString m_text;
};

/// What the user measured in the 3D view: the length of the polyline through
/// the selected points and the area of the polygon they enclose (the size of
/// the polygon's vector area, so a polygon need not lie in a horizontal
/// plane), shown in the chosen unit system. Both are 0 until points are
/// selected.
class VIEWER_EXPORT SelectionDataModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::SelectionValue* selectedDistance READ selectedDistance CONSTANT)
    Q_PROPERTY(korv::SelectionValue* selectedArea READ selectedArea CONSTANT)

public:
    explicit SelectionDataModel(QObject* parent = nullptr);
    ~SelectionDataModel() override;

    SelectionValue* selectedDistance() const { return m_distance; }
    SelectionValue* selectedArea() const { return m_area; }

    /// Measures the points: the distance along them, and the area when there
    /// are three or more (the polygon is closed from the last to the first).
    void setSelectedPoints(const QVector<QVector3D>& points);

    static double polylineLength(const QVector<QVector3D>& points);
    static double polygonArea(const QVector<QVector3D>& points);

private:
    SelectionValue* m_distance;
    SelectionValue* m_area;
};

} // namespace korv
