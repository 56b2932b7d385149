import QtQuick
import QtQuick.Controls as QQC
import Control 1.0 as C

// A search field over any model, showing the matching rows in a pop-up.
Item {
    id: root
    property var model
    property Component delegate
    property var proxy: C.GenericProxyModelFactory.create(model, root)
    property bool showPopup: true
    readonly property bool editing: field.text !== ""
    implicitWidth: field.implicitWidth
    implicitHeight: field.implicitHeight

    function close() { popup.close() }

    TextField {
        id: field
        anchors.fill: parent
        placeholderText: "search"
        // Taking the focus is the first step of a search: the rows' texts
        // are read from then on, in slices, so the first key finds them.
        onActiveFocusChanged: {
            if (activeFocus && root.proxy)
                root.proxy.readAhead()
        }
        onTextChanged: {
            searchTimer.restart()
            // The rows' texts are read while the typing delay runs, in
            // slices that leave the window drawing, so the search itself
            // does not read them all at once.
            if (root.proxy && text !== "")
                root.proxy.readAhead()
        }
    }
    Timer {
        id: searchTimer
        interval: 50
        onTriggered: {
            // Applying the search can move the keyboard focus (a view of the
            // rows makes a current item, which takes it): the box takes it
            // back at once, so the next key typed lands in it.
            const typing = field.activeFocus
            root.proxy.search = field.text
            if (root.showPopup)
                popup.open()
            if (typing)
                field.forceActiveFocus()
        }
    }
    QQC.Popup {
        id: popup
        y: root.height
        width: root.width
        height: contentItem.implicitHeight
        padding: 0
        background: Rectangle { color: palette.window; border.color: palette.mid; border.width: 1 }
        contentItem: Column {
            leftPadding: 10
            rightPadding: 10
            Repeater {
                // Rows are made only while the pop-up shows: a box without
                // its pop-up makes none, however many rows match.
                model: popup.visible ? root.proxy : null
                delegate: root.delegate
            }
        }
    }
}
