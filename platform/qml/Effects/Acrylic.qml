import QtQuick

// A frosted-glass backdrop: the part `rect` of `source` (in the source's
// coordinates), blurred.
Item {
    id: root
    property Item source
    property rect rect: Qt.rect(0, 0, width, height)

    ShaderEffectSource {
        id: capture
        anchors.fill: parent
        visible: false
        sourceItem: root.source
        sourceRect: root.rect
        live: true
    }
    Blur {
        anchors.fill: parent
        source: capture
    }
}
