import QtQuick
import Lumeris 1.0

// The home page: the recent flights with the news strip in their header.
Item {
    id: root
    property VeldraModel veldramodel

    RecentFlights {
        id: recent
        objectName: "recentFlights"
        anchors.fill: parent
        veldramodel: root.veldramodel
        RssNews {
            objectName: "news"
            width: recent.width - 20
        }
    }
}
