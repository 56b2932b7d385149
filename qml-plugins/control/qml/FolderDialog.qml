import QtQuick
import Qt.labs.platform as Platform
import Control 1.0 as C
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The platform folder dialog, opened in the user's home folder.
Platform.FolderDialog {
    id: root
    property C.PathsModel paths: C.PathsModel {}
    folder: PathCleaner.fileUrl(paths.home)
}
