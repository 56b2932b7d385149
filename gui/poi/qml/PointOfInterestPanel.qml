import QtQuick
import Control 1.0 as C
import Panel 1.0 as P
import Poi 1.0 as Poi

// Edits one point of interest: name and comment, criticality, tags, and its
// deletion. The two columns sit side by side when the grid is wider than
// high, one under the other otherwise.
Item {
    id: root
    property QtObject poi
    property bool tagEdition: false
    property bool scrollable: true

    implicitWidth: 420
    implicitHeight: scrollable ? 100 : grid.contentHeight

    C.ScrollView {
        id: view
        anchors.fill: parent

        Flickable {
            contentWidth: grid.width
            contentHeight: grid.height
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: grid
                // Side by side when wider than high; the view's shape decides, as
                // the columns' heights follow their widths.
                readonly property bool sideBySide: view.width > view.height
                readonly property real contentHeight: sideBySide ? Math.max(first.height, second.height)
                                                                 : first.height + second.height
                // Room for the thin vertical scroll bar whether it shows or not,
                // so that showing it does not change the columns' heights.
                width: Math.max(0, view.width - 10)
                height: Math.max(view.height, contentHeight)

                Column {
                    id: first
                    width: grid.sideBySide ? grid.width / 2 : grid.width
                    P.TextField {
                        objectName: "poiName"
                        width: parent.width
                        title: qsTr("Name")
                        text: root.poi ? root.poi.name : ""
                        background: false
                        textBackgroundColor: "transparent"
                        onEditingFinished: if (root.poi) root.poi.name = text
                    }
                    P.FlickableTextArea {
                        objectName: "poiComment"
                        width: parent.width
                        title: qsTr("Comment")
                        placeholderText: qsTr("Enter a comment...")
                        text: root.poi ? root.poi.comment : ""
                        background: false
                        textBackgroundColor: "transparent"
                        onEditingFinished: if (root.poi) root.poi.comment = text
                    }
                }
                Column {
                    id: second
                    x: grid.sideBySide ? grid.width / 2 : 0
                    y: grid.sideBySide ? 0 : first.height
                    width: grid.sideBySide ? grid.width / 2 : grid.width
                    spacing: 4
                    P.Segments {
                        id: levels
                        objectName: "poiCriticality"
                        title: qsTr("Criticality")
                        Repeater {
                            model: Poi.CriticalityListModel {}
                            delegate: C.Segment {
                                id: segment
                                text: model.text
                                value: model.criticality
                                Component.onCompleted: {
                                    if (root.poi && root.poi.criticality === value)
                                        levels.current = segment
                                }
                                onClicked: if (root.poi) root.poi.criticality = value
                            }
                        }
                    }
                    P.Enclave {
                        width: parent.width
                        title: qsTr("Tags")
                        titleHeight: 34
                        hoverable: false
                        C.Button {
                            id: editTags
                            identifier: "edit_poi"
                            width: 34
                            source: "qrc:/poi/icons/edit.png"
                            checkable: true
                            tooltip: qsTr("Edit the tags for this point of interest")
                            onClicked: root.tagEdition = checked
                        }
                        Binding {
                            target: editTags
                            property: "checked"
                            value: root.tagEdition
                        }
                        TagList {
                            width: parent.width
                            poi: root.poi
                            edition: root.tagEdition
                        }
                        TagCreator {
                            objectName: "tagCreator"
                            width: parent.width
                            visible: root.tagEdition
                            onVisibleChanged: text = ""
                            onValidated: (text) => { if (root.poi) root.poi.addTag(text) }
                        }
                    }
                    P.Enclave {
                        width: parent.width
                        C.CancelableButton {
                            objectName: "poiDelete"
                            defaultText: qsTr("Delete")
                            source: "qrc:/poi/icons/trash.png"
                            tooltip: qsTr("Delete this point of interest")
                            onClicked: if (root.poi) root.poi.remove()
                        }
                    }
                }
            }
        }
    }
}
