import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import Control 1.0 as C

// What changed in this version, shown once per version: the popup opens when
// the text of `source` (read asynchronously) holds more than markup and line
// breaks and the version stored in the settings category "whatsnew" is lower,
// compared as text, than the running one. "Ok" stores the running version.
Popup {
    id: root
    property url source: "qrc:/licenses/whatsnew.html"
    property alias version: store.version
    property string news
    readonly property string runningVersion: typeof applicationversion !== "undefined" ? applicationversion : ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 600
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20

    // The text without its tags (an unclosed one at the end included) and
    // without line breaks.
    function plainText(html) {
        return html.replace(/<[^>]*>/g, "").replace(/<[^>]*$/, "").replace(/[\r\n]/g, "")
    }

    function read() {
        var request = new XMLHttpRequest()
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            root.news = request.responseText
            if (store.version < root.runningVersion && root.plainText(root.news).trim() !== "")
                root.open()
        }
        request.open("GET", root.source)
        request.send()
    }

    Settings {
        id: store
        category: "whatsnew"
        property string version: ""
    }

    Component.onCompleted: read()

    background: Rectangle {
        color: palette.window
        border.color: palette.mid
        radius: 10
    }
    // Made while it shows: a version without news (the usual case) makes
    // none of it.
    contentItem: Loader {
        active: root.visible
        sourceComponent: Column {
            spacing: 15
            Text {
                text: qsTr("What's new ?")
                color: palette.windowText
                font.pointSize: 16
                font.bold: true
            }
            Text {
                objectName: "news"
                width: root.availableWidth
                text: root.news
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                color: palette.windowText
            }
            C.Button {
                objectName: "ok"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                text: qsTr("Ok")
                onClicked: {
                    store.version = root.runningVersion
                    root.close()
                }
            }
        }
    }
}
