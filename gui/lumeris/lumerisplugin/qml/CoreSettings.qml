import QtQuick
import Control 1.0 as C
import Settings 1.0 as S
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The settings page of the core group: the import folder (one line, written
// when its edit ends: Enter, or the focus leaving it), the unit system and
// the radiation unit. Under the folder the page says why flights cannot be
// imported into it, when they cannot.
S.SettingsPage {
    id: root
    property CoreSettingsView settings

    // The host hands the model over after the page is made: the choices
    // shown are taken from it whenever it is given.
    onSettingsChanged: units.current = root.settings && root.settings.system === MeasurementSystemType.Imperial ? imperial : metric

    function setImportFolder(folder) {
        if (root.settings && folder !== root.settings.importFolder)
            root.settings.setImportFolder(folder)
    }
    // The field's text as a path: a line break pasted before or after it is
    // dropped (one inside is no path: the settings refuse it, and the field
    // shows the stored folder again).
    function commitImportFolder() {
        root.setImportFolder(importFolder.text.replace(/^[\r\n]+|[\r\n]+$/g, ""))
        importFolder.text = Qt.binding(function() { return root.settings ? root.settings.importFolder : "" })
    }

    Text {
        text: "<b>" + qsTr("FILE IMPORT FOLDER") + "</b>"
        textFormat: Text.StyledText
        color: palette.windowText
    }
    Row {
        width: parent.width
        spacing: 10
        C.TextField {
            id: importFolder
            objectName: "importFolder"
            width: parent.width - browse.width - parent.spacing
            text: root.settings ? root.settings.importFolder : ""
            onEditingFinished: root.commitImportFolder()
            onEditingCanceled: text = Qt.binding(function() { return root.settings ? root.settings.importFolder : "" })
            // A page closed while the field is edited keeps what was typed.
            Component.onDestruction: if (activeFocus) root.commitImportFolder()
        }
        C.BrowseButton {
            id: browse
            objectName: "browse"
            identifier: "settings_browse_destination"
            title: qsTr("Please choose an import path")
            pathSelected: root.settings ? root.settings.importFolder : ""
            onAccepted: (folder) => root.setImportFolder(PathCleaner.clean(folder))
        }
    }
    Text {
        objectName: "importFolderProblem"
        width: parent.width
        visible: text !== ""
        text: root.settings ? root.settings.importFolderProblem : ""
        wrapMode: Text.Wrap
        font.bold: true
        color: palette.windowText
    }

    Text {
        text: "<b>" + qsTr("UNIT SYSTEM") + "</b>"
        textFormat: Text.StyledText
        color: palette.windowText
    }
    C.Segments {
        id: units
        objectName: "units"
        onCurrentChanged: if (root.settings && current) root.settings.system = current.value
        C.Segment { id: metric; objectName: "metric"; text: qsTr("Metric"); value: MeasurementSystemType.Metric }
        C.Segment { id: imperial; objectName: "imperial"; text: qsTr("Imperial"); value: MeasurementSystemType.Imperial }
    }

    Text {
        text: qsTr("RADIATION UNIT")
        color: palette.windowText
    }
    C.ComboBox {
        id: radiationUnit
        objectName: "radiationUnit"
        identifier: "radiation_unit_combo"
        textRole: "text"
        model: RadiationUnitsView { id: radiationUnits }
        currentIndex: root.settings ? radiationUnits.findIndex(root.settings.radiationUnit) : -1
        onActivated: (index) => {
            var unit = radiationUnits.get(index).value
            console.log("Set radiation dose rate unit: " + unit)
            root.settings.radiationUnit = unit
        }
    }
}
