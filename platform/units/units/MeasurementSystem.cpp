/*
 * Streams the measurement system as a fixed 32-bit number and registers its type with Qt.
 */
#include <units/MeasurementSystem.h>

#include <QMetaType>

namespace korv {

namespace MeasurementSystem {
void registerTypes()
{
    qRegisterMetaType<Type>();
}

QDataStream& operator<<(QDataStream& stream, MeasurementSystem::Type type)
{
    return stream << qint32(type);
}

QDataStream& operator>>(QDataStream& stream, MeasurementSystem::Type& type)
{
    // A failed read also leaves 0 here, giving `Metric`; only the stream's status tells.
    qint32 number = 0;
    stream >> number;
    type = number == 0 ? MeasurementSystem::Metric : MeasurementSystem::Imperial;
    return stream;
}

} // namespace MeasurementSystem

} // namespace korv
