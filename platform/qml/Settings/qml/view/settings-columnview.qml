import QtQuick
import QtQuick.Controls as QQC
import Settings 1.0
import Settings.impl 1.0

// The settings page host: one page per settings group in `groups` (by
// default the groups of the application's settings register, as they are
// when the host is made), the page registered for the group's class, given
// as `settings` the model that the registration makes for the group (owned
// by the page's loader). Groups without a registered page are left out.
QQC.ScrollView {
    id: root
    property var groups: SettingsPages.groups()
    clip: true

    Column {
        width: root.availableWidth
        spacing: 10
        Repeater {
            model: root.groups
            delegate: Loader {
                id: page
                required property var modelData
                width: parent ? parent.width : 0
                active: source !== ""
                source: SettingsPages.pageFor(modelData)
                onLoaded: {
                    if ("settings" in item)
                        item.settings = SettingsPages.modelFor(modelData, page)
                }
            }
        }
    }
}
