#pragma once

#include <dronespec/dronespec_export.h>

#include <QObject>

/// The meta-object of the namespace `korv` itself lives here, in the drone
/// model library (`dronespec`), and nowhere else: a second `Q_NAMESPACE` for
/// `korv` in another library would clash with `korv::staticMetaObject`.
/// Other libraries give their enums a nested namespace of their own
/// (`korv::DroneSpecType`, `korv::Tasks`).
namespace korv {
Q_NAMESPACE_EXPORT(DRONESPEC_EXPORT)

/// The main camera of a drone model.
///
/// Registered with the meta-object of `korv` and with Qt's meta-type system
/// under the name "korv::CameraType" when the library loads, so it travels as
/// an argument of queued signals, also through string-based connections.
enum class CameraType {
    Unknown = 0,
    Xacti = 1,
};
Q_ENUM_NS(CameraType)

} // namespace korv
