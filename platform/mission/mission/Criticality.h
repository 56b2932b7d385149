#pragma once

#include <mission/mission_export.h>

#include <QObject>

namespace korv {

/// How serious a point of interest is.
namespace Criticality {
Q_NAMESPACE_EXPORT(MISSION_EXPORT)

enum Level : int {
    None = 0,
    Low = 1,
    Medium = 2,
    High = 3,
    Critical = 4,
};
Q_ENUM_NS(Level)

} // namespace Criticality

/// The colour maps of a thermal overlay.
namespace ColorMap {
Q_NAMESPACE_EXPORT(MISSION_EXPORT)

enum Type : int {
    Grayscale = 0,
    Iron = 1,
    Rainbow = 2,
    Arctic = 3,
};
Q_ENUM_NS(Type)

} // namespace ColorMap

} // namespace korv
