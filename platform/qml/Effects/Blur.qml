import QtQuick
import Qt5Compat.GraphicalEffects as GE

// `source` blurred over `radius` pixels.
Item {
    id: root
    property Item source
    property real radius: 32

    GE.FastBlur {
        anchors.fill: parent
        source: root.source
        radius: root.radius
        transparentBorder: false
    }
}
