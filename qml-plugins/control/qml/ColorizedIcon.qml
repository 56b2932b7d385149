import QtQuick

// An image tinted with the colouring shader: every pixel becomes `color`
// times its alpha times the opacity; shown as is when `colorize` is false.
Item {
    id: root
    property alias source: image.source
    property color color: palette.windowText
    property bool colorize: true
    property real iconWidth: height
    property alias fillMode: image.fillMode
    property alias sourceSize: image.sourceSize
    property alias horizontalAlignment: image.horizontalAlignment
    property alias verticalAlignment: image.verticalAlignment
    visible: String(source) !== ""
    height: 25
    implicitWidth: iconWidth
    implicitHeight: 25

    Image {
        id: image
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        visible: !root.colorize
    }
    ShaderEffect {
        anchors.fill: parent
        visible: root.colorize
        property var src: image
        property color col: root.color
        fragmentShader: "qrc:/shader/Colorize.frag.qsb"
    }
}
