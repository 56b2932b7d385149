#pragma once

#include <viomapping/viomapping_export.h>

#include <QMetaType>
#include <QObject>

namespace korv {

/// Whether this computer can map, in a namespace with a meta-object of its
/// own so the user interface can register it for QML as "EnvForMapping".
namespace EnvForMapping {
Q_NAMESPACE_EXPORT(VIOMAPPING_EXPORT)

enum EnvForMappingState : int {
    InstallRequired = 0,      ///< the back end's runtime is missing; a set-up can install it
    Installing = 1,           ///< a set-up action is running
    RebootRequired = 2,       ///< the set-up finished; the computer must restart first
    Ready = 3,                ///< mapping is possible
    KernelIncompatible = 4,   ///< the system cannot run the back end
    KernelUpdateRequired = 5, ///< the runtime needs an update a set-up can perform
};
Q_ENUM_NS(EnvForMappingState)

} // namespace EnvForMapping

/// Why a mapping run failed, carried by `IMappingEngine::processingError`.
enum MappingError : int {
    CommunicationError = 0, ///< a message from the back end could not be read
    EngineError = 1,        ///< the back end reported a processing error
};

} // namespace korv

Q_DECLARE_METATYPE(korv::MappingError)
