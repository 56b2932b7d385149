import QtQuick

// Shows `source` only where `maskSource` is opaque (where it is transparent
// when `invert` is set): each pixel of the source weighed by the mask's
// alpha, or by one minus it. Both items are drawn into textures of their
// own, hidden or not, as they look.
Item {
    id: root
    property Item source
    property Item maskSource
    property bool invert: false

    ShaderEffectSource {
        id: sourceTexture
        visible: false
        sourceItem: root.source
        smooth: true
    }
    ShaderEffectSource {
        id: maskTexture
        visible: false
        sourceItem: root.maskSource
        smooth: true
    }
    ShaderEffect {
        anchors.fill: parent
        visible: root.source !== null && root.maskSource !== null
        property var source: sourceTexture
        property var maskSource: maskTexture
        property real invertFactor: root.invert ? 1 : 0
        fragmentShader: Qt.resolvedUrl("shader/Mask.frag.qsb")
    }
}
