import QtQuick
import Settings 1.0

SettingsPage {
    property var settings
    Text { text: "graphics" }
}
