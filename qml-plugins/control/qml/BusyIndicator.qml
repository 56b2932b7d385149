import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Universal.impl as UniversalImpl

// A busy indicator of dots in the button colour, shown while running.
T.BusyIndicator {
    id: root
    implicitWidth: 50
    implicitHeight: 50
    visible: running
    contentItem: UniversalImpl.BusyIndicatorImpl {
        implicitWidth: 50
        implicitHeight: 50
        count: Math.min(root.width, root.height) < 60 ? 5 : 6
        color: palette.button
        visible: root.running
    }
}
