import QtQuick
import QtQuick.Templates as T

// A scroll view with the module's scroll bars.
T.ScrollView {
    id: root
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    rightPadding: vbar.visible && !mirrored ? vbar.width : 0
    leftPadding: vbar.visible && mirrored ? vbar.width : 0
    T.ScrollBar.vertical: ScrollBar {
        id: vbar
        parent: root
        x: root.mirrored ? 0 : root.width - width
        y: root.topPadding
        height: root.availableHeight
        active: root.T.ScrollBar.horizontal.active
    }
    T.ScrollBar.horizontal: ScrollBar {
        parent: root
        x: root.leftPadding
        y: root.height - height
        width: root.availableWidth
        active: root.T.ScrollBar.vertical.active
    }
}
