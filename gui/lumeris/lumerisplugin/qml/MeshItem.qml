import QtQuick
import Control 1.0 as C

// The entry's settings: a check box that changes nothing yet.
AbstractObjectItem {
    C.CheckBox {
        text: qsTr("Show texture")
    }
}
