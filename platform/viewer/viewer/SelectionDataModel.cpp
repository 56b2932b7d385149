/*
 * Turns a list of selected points into a length and an area, shown as text in the unit of the
 * current measurement system. Results are computed and kept in metres, and only the text is
 * converted, so a change of system needs no new points.
 */
#include "SelectionDataModel.h"

#include <units/Length.h>
#include <unitsview/MeasurementSystemModel.h>

#include <cmath>

namespace korv {

namespace {

const Unit<LengthDimension>* chosenLengthUnit()
{
    return MeasurementSystemModel::system() == MeasurementSystem::Metric ? m : ft;
}

} // namespace

SelectionValue::SelectionValue(int power, QObject* parent)
    : QObject(parent), m_power(power), m_text(textOf(0.0, power))
{
    connect(MeasurementSystemModel::instance(), &MeasurementSystemModel::systemChanged, this, [this] {
        // Sent even when the text stays the same, as "0.00" does in both systems.
        emit unitChanged();
        refresh();
    });
}

QString SelectionValue::unitOf(int power)
{
    const QString symbol = chosenLengthUnit()->symbol();
    return power == 2 ? symbol + QStringLiteral("²") : symbol;
}

QString SelectionValue::textOf(double metres, int power)
{
    // The length factor is raised to the power: 10 m² become 10 × 3.2808², about 107.64 ft².
    const double perMetre = m->convert(1.0, *chosenLengthUnit());
    return QString::number(metres * std::pow(perMetre, power), 'f', 2);
}

void SelectionValue::setValue(double value)
{
    m_value = value;
    refresh();
}

void SelectionValue::refresh()
{
    const QString text = textOf(m_value, m_power);
    // Compares the rounded text, so going from 1.001 to 1.002 emits nothing.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

SelectionDataModel::SelectionDataModel(QObject* parent)
    : QObject(parent), m_distance(new SelectionValue(1, this)), m_area(new SelectionValue(2, this))
{
}

SelectionDataModel::~SelectionDataModel() = default;

void SelectionDataModel::setSelectedPoints(const QVector<QVector3D>& points)
{
    m_distance->setValue(polylineLength(points));
    m_area->setValue(polygonArea(points));
}

double SelectionDataModel::polylineLength(const QVector<QVector3D>& points)
{
    double length = 0.0;
    // The line stays open: no segment joins the last point to the first.
    for (int i = 1; i < points.size(); ++i)
        length += double((points[i] - points[i - 1]).length());
    return length;
}

double SelectionDataModel::polygonArea(const QVector<QVector3D>& points)
{
    if (points.size() < 3)
        return 0.0;
    // Newell's vector area, around the first point to keep the sums small.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    const QVector3D origin = points.first();
    for (int i = 0; i < points.size(); ++i) {
        const QVector3D a = points[i] - origin;
        // The modulo closes the outline with an edge back to the first point.
        const QVector3D b = points[(i + 1) % points.size()] - origin;
        const QVector3D cross = QVector3D::crossProduct(a, b);
        x += cross.x();
        y += cross.y();
        z += cross.z();
    }
    // The summed vector is twice the area long: a unit square gives 0 + 1 + 1 + 0 = 2, hence 1.
    // Parts wound in opposite directions cancel out.
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

} // namespace korv
