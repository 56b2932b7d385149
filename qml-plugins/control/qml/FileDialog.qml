import QtQuick
import Qt.labs.platform as Platform
import Control 1.0 as C
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The platform file dialog, opened in the user's home folder. `fileUrl` is
// the file chosen: the name typed when the program gave it (`typedFile`,
// where the platform's dialog reads quotes as marks around several names),
// else the dialog's own.
Platform.FileDialog {
    id: root
    property url typedFile
    property url fileUrl: typedFile.toString() !== "" ? typedFile : file
    onVisibleChanged: if (visible) typedFile = ""
    property C.PathsModel paths: C.PathsModel {}
    folder: PathCleaner.fileUrl(paths.home)
}
