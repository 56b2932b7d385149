import QtQuick
import Videodeck 1.0 as V

// The zoom of a picture: the Videodeck zoom item, 300 wide.
Item {
    id: root
    property alias zoom: item.zoom
    property alias maxZoom: item.maxZoom

    implicitWidth: 300
    implicitHeight: item.implicitHeight

    V.ZoomItem {
        id: item
        anchors.fill: parent
    }
}
