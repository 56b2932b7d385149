import QtQuick

// A small blurred picture, for backdrops that show parts of it (see
// `FrostedPart`): the part `rect` of `source` (in the source's coordinates),
// taken at this item's size (not at the part's own: the picture is made
// small before it is blurred) and blurred both ways, in two passes. A texture
// provider; it draws nothing itself when hidden. Made at a fraction of the
// size it is shown at, it costs a fraction of a blur at full size, and it
// enlarges smoothly since it holds no sharp detail.
ShaderEffectSource {
    id: root
    property Item source: null
    property rect rect: Qt.rect(0, 0, width, height)
    sourceItem: down
    live: true
    hideSource: true

    ShaderEffectSource {
        id: capture
        objectName: "frostCapture"
        width: root.width
        height: root.height
        visible: false
        sourceItem: root.source
        sourceRect: root.rect
        textureSize: Qt.size(Math.max(1, Math.ceil(root.width)), Math.max(1, Math.ceil(root.height)))
        live: true
    }
    ShaderEffect {
        id: across
        width: root.width
        height: root.height
        visible: false
        property var source: capture
        property point pixelStep: Qt.point(1 / Math.max(1, width), 0)
        fragmentShader: "qrc:/shader/FrostBlur.frag.qsb"
    }
    ShaderEffectSource {
        id: acrossLayer
        width: root.width
        height: root.height
        visible: false
        sourceItem: across
        hideSource: true
        live: true
    }
    ShaderEffect {
        id: down
        width: root.width
        height: root.height
        property var source: acrossLayer
        property point pixelStep: Qt.point(0, 1 / Math.max(1, height))
        fragmentShader: "qrc:/shader/FrostBlur.frag.qsb"
    }
}
