import QtQuick
import Qt.labs.platform as Platform
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// A save dialog of the flight screens: it starts in the flight's folder and
// hands the chosen file as a local path.
Platform.FileDialog {
    id: root
    property string flightDir
    signal chosen(string path)

    fileMode: Platform.FileDialog.SaveFile
    // An absolute path already starts with the URL's third slash.
    folder: (flightDir.charAt(0) === "/" ? "file://" : "file:///") + flightDir
    onAccepted: chosen(PathCleaner.clean(file))
}
