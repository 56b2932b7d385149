import QtQuick
import QtQuick.Window
import Control 1.0 as C
import Lumeris 1.0

// The splash screen: shown from the start until half a second after the
// main view says it has loaded.
Window {
    id: splash
    objectName: "splash"
    color: "transparent"
    title: "Splash Window"
    width: 500
    height: 500
    visible: true
    modality: Qt.ApplicationModal
    flags: Qt.SplashScreen
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2

    property bool loaded: typeof applicationLoaded !== "undefined" && applicationLoaded ? applicationLoaded.loaded : false

    onLoadedChanged: hideTimer.restart()

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: 500
        repeat: false
        onTriggered: splash.visible = !splash.loaded
    }

    // The picture with rounded corners, drawn in one pass; read as the
    // splash is made, so that its first frame already shows it.
    Image {
        id: picture
        anchors.fill: parent
        source: "qrc:/images/splash.png"
        visible: false
    }
    C.FrostedPart {
        anchors.fill: parent
        source: picture
        radius: 24
    }

    Column {
        x: 40
        y: splash.height * 2 / 3
        width: splash.width - 80
        spacing: 20
        C.ColorizedIcon {
            width: parent.width
            height: 28
            source: "qrc:/images/korvtitle.png"
            color: "white"
            fillMode: Image.PreserveAspectFit
        }
        LumerisLogo {
            width: parent.width
            color: "white"
            extraText: typeof applicationversionshort !== "undefined" ? applicationversionshort : ""
            text.font.pointSize: 20
        }
    }
}
