import QtQuick
import Control 1.0 as C
import Lumeris 1.0

// Says that the drone just connected needs a newer Lumeris.
LumerisPopup {
    id: root

    // Opens the popup for the drone at `ip` (the text names no drone).
    function openPopup(ip) {
        root.open()
    }

    Text {
        text: qsTr("Lumeris need an update !")
        color: palette.windowText
        font.pointSize: 16
        font.bold: true
    }
    Text {
        width: 450
        text: qsTr("The last drone you connected needs a newer version of Lumeris. Please update Lumeris to continue.")
        wrapMode: Text.WordWrap
        color: palette.windowText
    }
    C.Button {
        objectName: "close"
        primary: false
        flat: true
        text: qsTr("Close")
        onClicked: root.close()
    }
}
