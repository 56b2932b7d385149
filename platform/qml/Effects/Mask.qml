import QtQuick
import Qt5Compat.GraphicalEffects as GE

// Shows `source` only where `maskSource` is opaque (where it is transparent
// when `invert` is set).
GE.OpacityMask {
}
