import QtQuick
import QtQuick.Controls as QQC

// A tab bar without background.
QQC.TabBar {
    background: Item {}
}
