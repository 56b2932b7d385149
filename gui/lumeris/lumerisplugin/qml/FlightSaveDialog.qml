import QtQuick
import Qt.labs.platform as Platform
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// A save dialog of the flight screens: it starts in the flight's folder and
// hands the chosen file as a local path: the name typed when the program
// gave it (`typedFile`, where the platform's dialog reads quotes as marks
// around several names), else the dialog's own. The file's suffix follows
// the filter chosen: a name without one of its suffixes gets its first, in
// place of another filter's suffix (the dialog's own suffix is read when it
// opens, so it may be the suffix of a filter left while it showed).
Platform.FileDialog {
    id: root
    property string flightDir
    property url typedFile
    signal chosen(string path)

    // The suffixes a filter names: "PDF (*.pdf)" gives ["pdf"].
    function suffixesOf(filter) {
        var found = []
        var pattern = /\*\.([^\s)]+)/g
        var match
        while ((match = pattern.exec(filter)) !== null)
            found.push(match[1].toLowerCase())
        return found
    }
    readonly property var chosenSuffixes: suffixesOf(nameFilters[Math.max(0, selectedNameFilter.index)] || "")

    // The path with a suffix of the chosen filter.
    function withSuffix(path) {
        if (chosenSuffixes.length === 0)
            return path
        var name = path.substring(path.lastIndexOf("/") + 1)
        var dot = name.lastIndexOf(".")
        var suffix = dot > 0 ? name.substring(dot + 1).toLowerCase() : ""
        if (chosenSuffixes.indexOf(suffix) >= 0)
            return path
        for (var i = 0; i < nameFilters.length; ++i) {
            if (suffix !== "" && suffixesOf(nameFilters[i]).indexOf(suffix) >= 0)
                return path.substring(0, path.length - suffix.length) + chosenSuffixes[0]
        }
        return path + "." + chosenSuffixes[0]
    }

    fileMode: Platform.FileDialog.SaveFile
    defaultSuffix: chosenSuffixes.length > 0 ? chosenSuffixes[0] : ""
    folder: PathCleaner.fileUrl(flightDir)
    onVisibleChanged: if (visible) typedFile = ""
    onAccepted: chosen(withSuffix(PathCleaner.clean(typedFile.toString() !== "" ? typedFile : file)))
}
