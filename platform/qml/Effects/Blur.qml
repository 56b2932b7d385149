import QtQuick
import Qt5Compat.GraphicalEffects as GE

// A fast blur of `source`.
GE.FastBlur {
    radius: 32
    transparentBorder: false
}
