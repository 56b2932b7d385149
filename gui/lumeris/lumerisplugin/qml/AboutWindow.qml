import QtQuick
import QtQml.XmlListModel
import Control 1.0 as C
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The About window: the version, our end-user agreement and one expandable
// row per library of the licence list.
Rectangle {
    id: root
    signal closeClicked()
    implicitWidth: 950
    implicitHeight: 600
    color: palette.window

    // The licence list turned into one RSS item per heading; it lives as
    // long as the window.
    property HtmlConverter converter: HtmlConverterFactory.create(":/licenses/license.html", root)
    property string eula

    Component.onCompleted: {
        var request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState === XMLHttpRequest.DONE)
                root.eula = request.responseText
        }
        request.open("GET", "qrc:/licenses/eula.html")
        request.send()
    }

    Rectangle {
        id: header
        width: parent.width
        height: 120
        color: palette.mid
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/splash_logo.png"
        }
        Text {
            objectName: "version"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 10
            text: qsTr("Version ") + applicationversion
            color: palette.windowText
        }
    }

    XmlListModel {
        id: licences
        source: root.converter ? PathCleaner.fileUrl(root.converter.url) : ""
        query: "/rss/channel/item"
        XmlListModelRole { name: "title"; elementName: "title" }
        XmlListModelRole { name: "pubData"; elementName: "pubData" }
    }

    ListView {
        id: list
        objectName: "licences"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        clip: true
        spacing: 5
        model: licences
        boundsBehavior: Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar {}

        header: Column {
            width: list.width
            spacing: 10
            bottomPadding: 10
            Text {
                objectName: "eula"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                text: root.eula
                color: palette.windowText
                onLinkActivated: (link) => Qt.openUrlExternally(link)
            }
            Text {
                text: qsTr("Third party libraries Licenses")
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: palette.windowText
            }
        }

        delegate: Column {
            id: row
            required property string title
            required property string pubData
            property bool expanded: false
            width: list.width
            spacing: 5

            Row {
                objectName: "licenceHeader"
                visible: row.title !== ""
                spacing: 5
                // Drawn in the text colour: it stands out from the window on both palettes.
                C.ColorizedIcon {
                    width: 15
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/icons/left-arrow.png"
                    color: palette.windowText
                    rotation: row.expanded ? -90 : 180
                }
                Text {
                    text: row.title
                    font.bold: true
                    color: palette.windowText
                }
                TapHandler { onTapped: row.expanded = !row.expanded }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            Loader {
                width: parent.width
                active: row.expanded
                visible: active
                sourceComponent: Text {
                    wrapMode: Text.Wrap
                    textFormat: Text.RichText
                    text: row.pubData
                    color: palette.windowText
                    onLinkActivated: (link) => Qt.openUrlExternally(link)
                }
            }
        }
    }

    Item {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 54
        C.Button {
            anchors.centerIn: parent
            objectName: "closeButton"
            identifier: "close_about_window"
            text: qsTr("Close")
            onClicked: root.closeClicked()
        }
    }
}
