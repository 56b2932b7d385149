#pragma once

#include <dronespec/dronespec_export.h>

#include <QObject>

namespace korv {

/// The drone models the system knows, in a namespace with a meta-object of
/// its own (`korv::DroneSpecType::staticMetaObject`), so the keys can be read
/// at run time and the user interface can register the namespace for QML.
/// The display texts are `DroneSpec::toString` and `DroneSpec::toDisplay`.
namespace DroneSpecType {
Q_NAMESPACE_EXPORT(DRONESPEC_EXPORT)

// A fixed underlying type: any int converts to Type without undefined
// behaviour, so callers may pass values outside the enum (`toString(7)`).
enum Type : int {
    Unknown = 0, ///< no text
    Tarvo1 = 1,  ///< "Tarvo 1"
    Tarvo2 = 2,  ///< "Tarvo 2"
    Tarvo3 = 3,  ///< "Tarvo 3"
};
Q_ENUM_NS(Type)

} // namespace DroneSpecType
} // namespace korv
