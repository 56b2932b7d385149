import QtQuick
import Qt5Compat.GraphicalEffects as GE

// Shows `source` only where `maskSource` is opaque (where it is transparent
// when `invert` is set).
Item {
    id: root
    property Item source
    property Item maskSource
    property bool invert: false

    GE.OpacityMask {
        anchors.fill: parent
        source: root.source
        maskSource: root.maskSource
        invert: root.invert
    }
}
