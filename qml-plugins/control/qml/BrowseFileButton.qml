import QtQuick
import Qt.labs.platform as Platform
import "PathCleaner.js" as PathCleaner

// A browse button whose dialog chooses one file; reports its local path.
BrowseButton {
    id: root
    property var nameFilters: [qsTr("All files (*)")]
    property int fileMode: Platform.FileDialog.OpenFile
    text: qsTr("Browse file")
    sourceComponent: FileDialog {
        title: root.title
        nameFilters: root.nameFilters
        fileMode: root.fileMode
        onAccepted: root.accepted(PathCleaner.clean(file))
    }
}
