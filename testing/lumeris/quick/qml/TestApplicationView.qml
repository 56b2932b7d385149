import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The host of the Lumeris pages in the screen tests, keeping the contract the
// application view offers the navigation bar and the pages:
// - `stacklayout`: index 0 the opened-flight views, index 1 the pages layer;
// - `pageslayout`: the pages layer;
// - `addPage(component)` creates the page in the pages layer, remembers it by
//   its component and answers its index; `removePage(component)` destroys the
//   remembered page (false when there is none);
// - `pushPageOnTop(component)` / `clearTopPages()`: a stack of full pages
//   above everything;
// - `openFlightPreview(uid)` and `openFlight(uid)`: show an opened flight's
//   view; here they only record the uid in `previews` (also
//   `previewedFlights`) or `openedFlights`;
// - `window`, with `veldramodel`, `isFullScreen` and `createPopup(url)` (the
//   popup of that file, made on the window; it opens itself).
// Tests place the item under test with `load(url, properties)`: it is made in
// this document's context, so it finds the contract by name. `bar` holds it
// on the left, the layers fill the rest.
Item {
    id: host
    width: 1280
    height: 800

    property alias veldramodel: window.veldramodel
    property alias isFullScreen: window.isFullScreen
    property alias stackIndex: stacklayout.currentIndex
    readonly property alias bar: barSlot
    readonly property alias flightViews: flightViews
    readonly property alias topPages: toppages
    // The pages made by addPage and still alive, in order.
    readonly property var pages: registry.map(function (entry) { return entry.page })
    property var registry: []

    // Makes the document at `url` with `properties` in the bar's slot, or in
    // `parentItem` when given. Null with a warning when it does not load.
    function load(url, properties, parentItem) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("TestApplicationView: cannot load", url, component.errorString())
            return null
        }
        return component.createObject(parentItem || barSlot, properties || {})
    }

    function addPage(component) {
        var page = component.createObject(pageslayout)
        registry = registry.concat([{ "component": component, "page": page }])
        return pageslayout.children.length - 1
    }

    function removePage(component) {
        for (var i = 0; i < registry.length; ++i) {
            if (registry[i].component === component) {
                var page = registry[i].page
                registry = registry.slice(0, i).concat(registry.slice(i + 1))
                if (page) {
                    page.parent = null
                    page.destroy()
                }
                return true
            }
        }
        return false
    }

    // The uids the pages asked to show, in order.
    property var previews: []
    readonly property var previewedFlights: previews
    property var openedFlights: []

    function openFlightPreview(uid) {
        previews = previews.concat([uid])
    }

    function openFlight(uid) {
        openedFlights = openedFlights.concat([uid])
    }

    function pushPageOnTop(component) {
        toppages.push(component)
    }

    function clearTopPages() {
        toppages.clear()
    }

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: barSlot
            Layout.fillHeight: true
            Layout.preferredWidth: childrenRect.width
        }

        StackLayout {
            id: stacklayout
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: 1

            Item {
                id: flightViews
                Label {
                    anchors.centerIn: parent
                    text: "Opened flights"
                }
            }

            StackLayout {
                id: pageslayout
            }
        }
    }

    StackView {
        id: toppages
        anchors.fill: parent
        visible: depth > 0
    }

    Item {
        id: window
        anchors.fill: parent
        property var veldramodel: null
        property bool isFullScreen: false
        // The popups made by createPopup, in order.
        property var popups: []

        function createPopup(url) {
            var component = Qt.createComponent(url)
            if (component.status !== Component.Ready) {
                console.warn("TestApplicationView: cannot create popup", url, component.errorString())
                return null
            }
            var popup = component.createObject(window)
            popups = popups.concat([popup])
            return popup
        }
    }
    readonly property alias popups: window.popups
    readonly property alias popupWindow: window
}
