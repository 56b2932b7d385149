import QtQuick
import Qt.labs.platform as Platform
import Control 1.0
import Effects 1.0 as E
import "PathCleaner.js" as PathCleaner

// Grabs its target to the clipboard (Ctrl+C) or to a JPEG file, and
// flashes when the picture is taken; at `grabSize` when one is given (the
// picture's own size), else at twice the grabber's size. Where the file was
// saved, or that it could not be written, is said over the grabber for a few
// seconds.
Item {
    id: root
    property string identifier
    property Item target
    property bool active: true
    property ImageGrabberModel model: ImageGrabberModel {}
    property size grabSize: Qt.size(0, 0)
    readonly property alias sourceItem: source

    function copyToClipBoard() {
        model.copyToClipboard(source, root.grabSize)
        if (identifier !== "")
            EventsManager.logEvent(identifier, "copy_to_clipboard")
    }
    function exportToFile() {
        dialog.open()
        if (identifier !== "")
            EventsManager.logEvent(identifier, "save_to_file")
    }

    ShaderEffectSource {
        id: source
        width: root.width
        height: root.height
        visible: false
        sourceItem: root.target
        sourceRect: root.target ? Qt.rect((root.target.width - root.width) / 2, (root.target.height - root.height) / 2,
                                          root.width, root.height) : Qt.rect(0, 0, 0, 0)
    }
    Shortcut {
        sequences: [StandardKey.Copy]
        enabled: root.active
        onActivated: root.copyToClipBoard()
    }
    FileDialog {
        id: dialog
        title: qsTr("Please choose an export path")
        defaultSuffix: "jpg"
        nameFilters: ["JPEG (*.jpg)"]
        fileMode: Platform.FileDialog.SaveFile
        onAccepted: root.model.exportToFile(source, PathCleaner.clean(fileUrl), root.grabSize)
    }
    Connections {
        target: root.model
        function onFinished() { flash.restart() }
        function onFailed(message) {
            saved.shown = false
            failure.text = message
            failure.shown = true
        }
        function onSaved(path) {
            failure.shown = false
            saved.text = qsTr("Picture saved to %1").arg(path)
            saved.shown = true
        }
    }
    // A text over the grabber for a few seconds.
    component Message: Rectangle {
        id: message
        property alias text: label.text
        property alias textName: label.objectName
        property bool shown: false
        visible: shown
        onShownChanged: if (shown) hiding.restart()
        anchors.centerIn: parent
        width: Math.min(parent.width - 20, label.implicitWidth + 20)
        height: label.implicitHeight + 20
        color: palette.window
        border.color: palette.windowText
        Timer { id: hiding; interval: 8000; onTriggered: message.shown = false }
        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 10
            wrapMode: Text.Wrap
            color: palette.windowText
        }
    }
    Message { id: failure; objectName: "grabFailure"; textName: "grabFailureText" }
    Message { id: saved; objectName: "grabSaved"; textName: "grabSavedText" }
    // The flash: a hidden mask rectangle filling the grabber shrinks to 0.95
    // and grows back; outside it the grabber shows black, inside a
    // window-text layer at opacity 6 x (1 - scale), at most 0.3.
    Item {
        id: flashLayer
        objectName: "flash"
        anchors.fill: parent
        visible: flash.running
        Item {
            id: maskHolder
            anchors.fill: parent
            visible: false
            Rectangle { id: mask; anchors.fill: parent; property real s: 1; scale: s }
        }
        Rectangle { id: black; anchors.fill: parent; color: "black"; visible: false }
        Rectangle { id: tint; anchors.fill: parent; color: palette.windowText; visible: false }
        E.Mask { anchors.fill: parent; source: black; maskSource: maskHolder; invert: true }
        E.Mask { anchors.fill: parent; source: tint; maskSource: maskHolder; opacity: Math.min(0.3, 6 * (1 - mask.s)) }
    }
    SequentialAnimation {
        id: flash
        NumberAnimation { target: mask; property: "s"; from: 1; to: 0.95; duration: 150 }
        NumberAnimation { target: mask; property: "s"; from: 0.95; to: 1; duration: 150 }
    }
}
