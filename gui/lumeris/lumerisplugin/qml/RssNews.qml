import QtQuick
import QtQml.XmlListModel
import Qt.labs.settings
import Lumeris 1.0

// The news strip of the home page: the items of the news feed, one card
// each, scrolled sideways by the mouse wheel. The feed's address is the
// setting "news/feedUrl"; while it is empty nothing is fetched and the strip
// is hidden. The feed is fetched, within its bounds, by `NewsFeed`, and the
// list reads the local copy it keeps.
Column {
    id: root
    property var parser: RssContentParser
    readonly property int count: list.item ? list.item.count : 0
    readonly property alias feed: source
    visible: source.configured
    spacing: 10

    Settings {
        id: settings
        category: "news"
        property string feedUrl
    }

    NewsFeed {
        id: source
        address: settings.feedUrl
    }

    // The list and its model are made once a feed is configured: the hidden
    // strip makes nothing.
    Loader {
        id: list
        width: parent.width
        active: source.configured
        sourceComponent: Column {
            readonly property alias count: news.count
            spacing: 10

            XmlListModel {
                id: feed
                source: root.feed.source
                query: "/rss/channel/item"
                XmlListModelRole { name: "title"; elementName: "title" }
                XmlListModelRole { name: "link"; elementName: "link" }
                XmlListModelRole { name: "description"; elementName: "description" }
                XmlListModelRole { name: "encodedContent"; elementName: "content"; attributeName: "encoded" }
                XmlListModelRole { name: "category"; elementName: "category" }
                XmlListModelRole { name: "pubDate"; elementName: "pubDate" }
                XmlListModelRole { name: "author"; elementName: "author" }
                XmlListModelRole { name: "guid"; elementName: "guid" }
            }

            Text {
                text: qsTr("News")
                font.pointSize: 32
                font.bold: true
                font.capitalization: Font.AllUppercase
                color: palette.windowText
            }

            ListView {
                id: news
                objectName: "newsList"
                width: parent.width
                height: 250
                spacing: 10
                clip: true
                orientation: ListView.Horizontal
                boundsBehavior: Flickable.StopAtBounds
                model: feed
                delegate: NewsDelegate {
                    required title
                    required link
                    required property string description
                    required property string pubDate
                    image: root.parser.image(description)
                    content: root.parser.description(description)
                    date: root.parser.date(pubDate)
                    Component.onCompleted: console.log("encodedContent:" + content)
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    onWheel: (wheel) => {
                        var end = Math.max(0, news.contentWidth - news.width)
                        news.contentX = Math.max(0, Math.min(end, news.contentX - wheel.angleDelta.y))
                    }
                }
            }
        }
    }
}
