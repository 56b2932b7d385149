import QtQuick
import Qt.labs.platform as Platform
import Control 1.0 as C

// The platform file dialog, opened in the user's home folder.
Platform.FileDialog {
    id: root
    property url fileUrl: file
    property C.PathsModel paths: C.PathsModel {}
    folder: "file:///" + paths.home
}
