import QtQuick
import Panel 1.0 as P
import Settings 1.0 as S
import Lumeris 1.0

// The settings page of the graphics group: the dark or light palette.
S.SettingsPage {
    id: root
    property GraphicsSettingsView settings
    readonly property bool dark: root.settings ? root.settings.dark : true

    P.Button {
        objectName: "palette"
        identifier: "switch_palette"
        title: qsTr("Palette: ") + (root.dark ? qsTr("Dark") : qsTr("Light"))
        text: root.dark ? qsTr("Switch to Light") : qsTr("Switch to Dark")
        checkable: true
        checked: root.dark
        onClicked: if (root.settings) root.settings.dark = checked
    }
}
