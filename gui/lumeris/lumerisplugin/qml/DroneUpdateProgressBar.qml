import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// The progress of a drone's firmware update.
C.ProgressBar {
    id: root
    property FirmwareUpdaterModel updater: null
    leftText: qsTr("Updating your drone ") + (updater ? updater.updateStep : "")
    rightText: updater ? updater.updateTopic : ""
    from: 0
    to: 1
    value: updater ? updater.updateProgress : 0
}
