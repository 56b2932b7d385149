pragma Singleton
import QtQuick
import Color 1.0
import Notifications.impl 1.0

// The dark and light notification palettes; `current` follows the
// application's colour scheme.
Item {
    id: root
    property NotificationPalette current: dark
    property NotificationPalette dark: NotificationPalette {
        info: NotificationColors { text: "#FFFFFF"; background: "#222222" }
        advisory: NotificationColors { text: "#FFFFFF"; background: "#0094FF" }
        caution: NotificationColors { text: "#000000"; background: "#FFFA7C" }
        warning: NotificationColors { text: "#000000"; background: "#F49200" }
        error: NotificationColors { text: "#FFFFFF"; background: "#F20800" }
        critical: NotificationColors { text: "#FFFFFF"; background: "#F20800" }
    }
    property NotificationPalette light: NotificationPalette {
        info: NotificationColors { text: "#000000"; background: "#DDDDDD" }
        advisory: NotificationColors { text: "#FFFFFF"; background: "#0094FF" }
        caution: NotificationColors { text: "#000000"; background: "#FFFA7C" }
        warning: NotificationColors { text: "#000000"; background: "#F49200" }
        error: NotificationColors { text: "#FFFFFF"; background: "#F20800" }
        critical: NotificationColors { text: "#FFFFFF"; background: "#F20800" }
    }

    function updatePalette() {
        current = PalettesBase.isDark ? dark : light
    }

    Component.onCompleted: updatePalette()
    Connections {
        target: PalettesBase
        function onCurrentChanged() { root.updatePalette() }
    }
}
