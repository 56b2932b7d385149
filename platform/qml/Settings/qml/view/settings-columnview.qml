import QtQuick
import QtQuick.Controls as QQC
import Settings 1.0

// The settings page host: one page per settings group in `groups`, each
// found by its group's class and given its own model (`model`) and the
// group (`group`).
QQC.ScrollView {
    id: root
    property var groups: []
    property string title: qsTr("Settings")
    clip: true

    Column {
        width: root.availableWidth
        spacing: 10
        Repeater {
            model: root.groups
            delegate: Loader {
                id: page
                required property var modelData
                width: parent.width
                property var group: modelData
                property var model: SettingsPages.modelFor(modelData, page)
                source: SettingsPages.pageFor(modelData)
                onLoaded: {
                    if ("model" in item)
                        item.model = page.model
                    if ("group" in item)
                        item.group = page.group
                }
            }
        }
    }
}
