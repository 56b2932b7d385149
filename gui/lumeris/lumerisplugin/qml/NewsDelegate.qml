import QtQuick
import QtQuick.Controls as QQC
import Color 1.0
import Lumeris 1.0

// One news card (16:9, 250 high): the picture, the title and the date; a
// click opens the article in the system browser. The feed's texts are shown
// as plain text, so they load nothing; the picture is fetched (within the
// feed's bounds, by `NewsPicture`) and the link opened only when they are
// http or https addresses. A picture that fails leaves the card without it.
QQC.ItemDelegate {
    id: root
    property string image
    property string title
    property string date
    property string content
    property string link
    property real radius: 5
    property color textColor: PalettesBase.light.windowText
    property color color: PalettesBase.light.window
    // The picture's bounded copy, which the card shows once it has arrived.
    readonly property NewsPicture pictureCopy: NewsPicture {
        address: root.isWebAddress(root.image) ? root.image : ""
    }
    height: 250
    width: height * 16 / 9
    padding: 0
    hoverEnabled: true
    onClicked: if (isWebAddress(root.link)) Qt.openUrlExternally(root.link)

    // An http or https address with a host, without spaces.
    function isWebAddress(address) {
        return /^https?:\/\/[^\s\/?#]+([\/?#]\S*)?$/i.test(address)
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Item {}
    contentItem: Box {
        contentMargin: 0
        color: root.color
        Column {
            width: root.width
            Image {
                objectName: "picture"
                width: root.width
                height: root.height - texts.height
                source: root.pictureCopy.source
                fillMode: Image.PreserveAspectCrop
                clip: true
                asynchronous: true
            }
            Column {
                id: texts
                width: root.width
                padding: 10
                spacing: 5
                Text {
                    objectName: "title"
                    width: parent.width - 20
                    text: root.title
                    textFormat: Text.PlainText
                    font.pointSize: 10
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    color: root.textColor
                    // Hovered, underlined: no button colour reads on the light card.
                    font.underline: root.hovered
                }
                Text {
                    objectName: "date"
                    text: root.date
                    textFormat: Text.PlainText
                    color: root.textColor
                }
            }
        }
    }
}
