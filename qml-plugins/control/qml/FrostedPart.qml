import QtQuick

// A part of a picture shared by several backdrops: `source` (a texture
// provider, such as a ShaderEffectSource of one blurred picture) shown from
// its part `area` (fractions of the texture: x, y, width, height), as a
// rounded rectangle with corners of `radius`. The picture is made once
// however many parts show it.
ShaderEffect {
    property var source: null
    property rect area: Qt.rect(0, 0, 1, 1)
    property real radius: 0
    readonly property size pixelSize: Qt.size(width, height)
    visible: source !== null
    fragmentShader: "qrc:/shader/FrostedPart.frag.qsb"
}
