import QtQuick
import Panel 1.0 as P

// The comment of a snapshot.
Item {
    id: root
    property QtObject snapshot

    implicitWidth: 300
    implicitHeight: section.implicitHeight

    P.Section {
        id: section
        width: root.width
        title: qsTr("Snapshot")
        P.FlickableTextArea {
            width: parent.width
            title: qsTr("Comment")
            placeholderText: qsTr("Enter a comment...")
            text: root.snapshot ? root.snapshot.comment : ""
        }
    }
}
