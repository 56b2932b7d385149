#pragma once

#include <units/units_export.h>

#include <QDataStream>
#include <QObject>

namespace korv {

/// The system of units that values are shown in.
namespace MeasurementSystem {
Q_NAMESPACE_EXPORT(UNITS_EXPORT)

enum Type : int {
    Metric = 0,
    /// Every value other than 0 is taken as imperial by the users.
    Imperial = 1,
};
Q_ENUM_NS(Type)

/// Registers `Type` with Qt's meta-type system, so that it travels in
/// queued signals and in QVariant (stored settings use the stream form).
UNITS_EXPORT void registerTypes();

/// The data-stream form of a measurement system: its number as a qint32.
/// Reading a number other than 0 or 1 gives `Imperial`, as any non-zero
/// value means imperial.
UNITS_EXPORT QDataStream& operator<<(QDataStream& stream, MeasurementSystem::Type type);
UNITS_EXPORT QDataStream& operator>>(QDataStream& stream, MeasurementSystem::Type& type);

} // namespace MeasurementSystem

} // namespace korv
