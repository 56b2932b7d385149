import QtQuick
import QtQuick.Controls as QQC

// A tool bar on the window colour.
QQC.ToolBar {
    spacing: 5
    background: Rectangle { color: palette.window }
}
