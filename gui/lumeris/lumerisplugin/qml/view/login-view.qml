import QtQuick
import Control 1.0 as C
import Effects 1.0 as E
import Lumeris 1.0

// The login view, shown while no user is logged in: the wallpaper, and on
// its right a blurred, washed panel with the e-mail and password fields. A focus
// scope: shown, it gives the keyboard to the e-mail field. For a local
// account (no login service) it asks only for a name and says so.
FocusScope {
    id: root
    property UserLoginModel model
    readonly property bool loggingIn: root.model !== null && root.model.state === UserLoginModel.LoggingIn
    readonly property bool localAccount: root.model !== null && root.model.localAccount

    function login() {
        if (root.model)
            root.model.login(email.text, password.text)
    }

    Image {
        id: wallpaper
        anchors.fill: parent
        source: "qrc:/images/wallpaper.jpg"
        fillMode: Image.PreserveAspectCrop
    }

    Item {
        id: panel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 400
        clip: true

        E.Blur {
            x: -panel.x
            width: root.width
            height: root.height
            source: wallpaper
            radius: 60
        }
        // A wash of the window's colour over the blurred picture, so that the
        // form's texts, drawn in the palette's colours, read in either palette.
        Rectangle {
            anchors.fill: parent
            color: palette.window
            opacity: 0.6
        }

        Column {
            id: form
            anchors.centerIn: parent
            width: panel.width * 2 / 3
            spacing: 20

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 200
                source: "qrc:/images/korvane-logo.png"
                fillMode: Image.PreserveAspectFit
            }
            C.TextField {
                id: email
                objectName: "email"
                width: parent.width
                radius: 5
                backgroundOpacity: 0.5
                placeholderText: root.localAccount ? qsTr("Name") : qsTr("Email")
                focus: true
                KeyNavigation.tab: root.localAccount ? loginButton : password
                Keys.onReturnPressed: root.login()
                Keys.onEnterPressed: root.login()
            }
            C.TextField {
                id: password
                objectName: "password"
                width: parent.width
                radius: 5
                backgroundOpacity: 0.5
                placeholderText: qsTr("Password")
                visible: !root.localAccount
                echoMode: TextInput.Password
                KeyNavigation.tab: loginButton
                Keys.onReturnPressed: root.login()
                Keys.onEnterPressed: root.login()
            }
            Text {
                objectName: "localAccountNote"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: root.localAccount
                text: qsTr("No login service is set up: a local account of this computer is opened under the name you type. No password is needed.")
                color: palette.windowText
                font.pointSize: 9
            }
            // The error on a plate of the window's colour, in a red that reads
            // on it (dark on the light palette, light on the dark one),
            // whatever part of the wallpaper lies behind the panel. Its place
            // is kept while there is no error, so nothing moves when one comes.
            Rectangle {
                objectName: "errorPlate"
                width: parent.width
                height: errorText.implicitHeight + 8
                opacity: errorText.text !== "" ? 1 : 0
                radius: 4
                color: palette.window
                Text {
                    id: errorText
                    objectName: "errorText"
                    anchors.centerIn: parent
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.model ? root.model.errorMessage : ""
                    visible: text !== ""
                    color: palette.window.hslLightness < 0.5 ? "#ff8a80" : "#8c1d18"
                    font.italic: true
                    font.weight: Font.DemiBold
                    font.pointSize: 8
                }
            }
            C.Button {
                id: loginButton
                objectName: "loginButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Login")
                // The form keeps the keyboard: from the button, Tab goes back
                // to the first field, not on to the window's buttons.
                KeyNavigation.tab: email
                KeyNavigation.backtab: root.localAccount ? email : password
                onClicked: root.login()
            }
            C.BusyIndicator {
                objectName: "busy"
                anchors.horizontalCenter: parent.horizontalCenter
                running: root.loggingIn
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                Repeater {
                    model: [{ text: qsTr("Sign up"), name: "signUp" },
                            { text: qsTr("Forgot password ?"), name: "forgotPassword" }]
                    delegate: Text {
                        id: link
                        required property var modelData
                        readonly property string target: !root.model ? ""
                            : (modelData.name === "signUp" ? root.model.signUpLink : root.model.forgotPasswordLink)
                        objectName: modelData.name
                        // A link with nowhere to go is not offered.
                        visible: target !== ""
                        text: modelData.text
                        color: linkArea.containsMouse ? palette.button : palette.windowText
                        MouseArea {
                            id: linkArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: if (link.target !== "") Qt.openUrlExternally(link.target)
                        }
                    }
                }
            }
        }
    }
}
