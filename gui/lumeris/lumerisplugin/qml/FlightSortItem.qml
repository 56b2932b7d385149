import QtQuick
import Qt.labs.settings
import Control 1.0 as C
import Lumeris 1.0

// The ordering of a flight list. The chosen entry is kept in the settings
// category "<identifier>_order" (key `sortingOrder`, the entry's index).
// Until the owning view calls `setReady()` a choice is only remembered in
// `orderingStart`; from then on every choice orders the model at once.
Row {
    id: root
    property string identifier
    property FlightDescriptorListModel model
    property bool ready: false
    property int orderingStart: FlightDescriptorListModel.Unknown
    property Settings store: null
    property alias combo: combo

    readonly property var orderings: [FlightDescriptorListModel.OrderLastOpenedDate,
                                      FlightDescriptorListModel.OrderFlightDate,
                                      FlightDescriptorListModel.OrderFlightName]
    spacing: 10

    function setOrdering(ordering) {
        if (!ready || !model) {
            orderingStart = ordering
            return
        }
        model.ordering = ordering
        if (store) {
            var index = orderings.indexOf(ordering)
            if (index >= 0)
                store.sortingOrder = index
        }
    }

    function setReady() {
        if (store)
            store.destroy()
        store = storeComponent.createObject(root, {category: identifier + "_order"})
        var stored = store.sortingOrder
        if (stored >= 0 && stored < orderings.length)
            orderingStart = orderings[stored]
        ready = true
        if (model && orderingStart !== FlightDescriptorListModel.Unknown)
            model.ordering = orderingStart
        syncCombo()
    }

    function syncCombo() {
        var current = ready && model ? model.ordering : orderingStart
        var index = orderings.indexOf(current)
        if (index >= 0 && combo.currentIndex !== index)
            combo.currentIndex = index
    }

    Component.onCompleted: {
        if (model)
            orderingStart = model.ordering
        syncCombo()
    }

    Component {
        id: storeComponent
        Settings {
            property int sortingOrder: -1
        }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Order by: ")
        color: palette.windowText
    }
    C.ComboBox {
        id: combo
        objectName: "sortCombo"
        identifier: "flight_grid_combo"
        editable: false
        width: 180
        model: [qsTr("Last open date"), qsTr("Flight Date"), qsTr("Flight Name")]
        onActivated: (index) => root.setOrdering(root.orderings[index])
    }
    Connections {
        target: root.model
        function onOrderingChanged() { root.syncCombo() }
    }
}
