import QtQuick
import QtQuick.Templates as T
import Control 1.0 as C
import Lumeris 1.0

// The flights found for import, grouped by inspection, with a box ticking
// or unticking all of them; when every flight found is hidden for want of
// its video, a note in the list's place says so.
Column {
    id: root
    property FlightDescriptorListModel model
    property T.ButtonGroup group: T.ButtonGroup { exclusive: false }
    property VeldraModel veldramodel
    property bool debugFilesRequired: false
    property alias listView: list
    spacing: 5

    Connections {
        target: root.veldramodel
        function onFlightOpened(uid) { openFlight(uid) }
    }

    C.CheckBox {
        id: all
        objectName: "checkAll"
        identifier: "import_check_all"
        text: qsTr("All")
        tooltip: qsTr("Select all eligible flights")
        checkState: root.group.checkState
        onClicked: {
            if (root.model)
                root.model.selectAll(checked)
            checkState = Qt.binding(function() { return root.group.checkState })
        }
    }

    C.ListView {
        id: list
        width: parent.width
        height: Math.min(400, contentHeight)
        clip: true
        model: root.model ? root.model.proxy : null
        section.property: "inspectionName"
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            required property string section
            width: list.width
            height: 30
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: parent.section
                font.bold: true
                color: palette.windowText
            }
        }
        delegate: FlightDescriptorDelegate {
            required property var modelData
            width: list.width
            flightDesc: modelData
            group: root.group
            debugFilesRequired: root.debugFilesRequired
        }
    }
    // Flights were found, but every one of them waits for its video: the
    // list says so rather than showing nothing.
    Text {
        objectName: "withoutVideoNote"
        readonly property int hidden: root.model ? root.model.hiddenWithoutVideo : 0
        width: parent.width
        visible: list.count === 0 && hidden > 0
        wrapMode: Text.Wrap
        color: palette.windowText
        font.pointSize: 12
        text: hidden === 1 ? qsTr("1 flight found without its video: choose the video folder")
                           : qsTr("%1 flights found without their videos: choose the video folder").arg(hidden)
    }
}
