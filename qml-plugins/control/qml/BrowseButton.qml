import QtQuick
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// A secondary button that opens a folder dialog (or the dialog its
// `sourceComponent` gives) and reports the chosen URL.
Button {
    id: root
    property string title
    property string pathSelected
    property alias sourceComponent: loader.sourceComponent
    signal accepted(string folder)
    signal openDialog()
    primary: false
    checkable: false
    source: "qrc:/icons/zoom.png"
    text: qsTr("Browse")
    onClicked: openDialog()
    onOpenDialog: if (loader.item) loader.item.open()

    Loader {
        id: loader
        sourceComponent: FolderDialog {
            title: root.title
            folder: PathCleaner.fileUrl(root.pathSelected)
            onAccepted: root.accepted(folder)
        }
    }
}
