#include "SelectionDataModel.h"

namespace korv {

SelectionValue::SelectionValue(const QString& unit, QObject* parent)
    : QObject(parent), m_text(QString::number(0.0, 'f', 2)), m_unit(unit)
{
}

void SelectionValue::setValue(double value)
{
    m_value = value;
    const QString text = QString::number(value, 'f', 2);
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

SelectionDataModel::SelectionDataModel(QObject* parent)
    : QObject(parent),
      m_distance(new SelectionValue(QStringLiteral("m"), this)),
      m_area(new SelectionValue(QStringLiteral("m²"), this))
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
        const QVector3D b = points[(i + 1) % points.size()] - origin;
        const QVector3D cross = QVector3D::crossProduct(a, b);
        x += cross.x();
        y += cross.y();
        z += cross.z();
    }
    return 0.5 * std::sqrt(x * x + y * y + z * z);
}

} // namespace korv
