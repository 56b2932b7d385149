import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Lumeris 1.0

// The login view over the local account and over the identity provider's
// login client talking to the loopback login stub.
Item {
    id: root
    width: 1000
    height: 700

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    TestCase {
        id: testCase
        name: "LoginView"
        when: windowShown

        VeldraModel { id: veldramodel }

        function child(item, name) {
            return Items.child(item, name)
        }

        function makeView() {
            var component = Qt.createComponent("qrc:/qml/view/login-view.qml")
            compare(component.status, Component.Ready, component.errorString())
            var view = createTemporaryObject(component, root, { width: root.width, height: root.height })
            view.model = veldramodel.createUserLogin(view)
            verify(view.model)
            return view
        }

        function typeInto(field, text) {
            mouseClick(field)
            tryVerify(function() { return field.activeFocus })
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // A local account asks for a name only, and says so: no password
        // field, no links that lead nowhere. The typed name becomes the
        // local user's.
        function test_localAccount_data() {
            return [{ tag: "Enter in the name field", key: Qt.Key_Enter },
                    { tag: "Return in the name field", key: Qt.Key_Return },
                    { tag: "the Login button", key: undefined }]
        }
        function test_localAccount(data) {
            lumerisTest.useLocalLogin(true)
            var view = makeView()
            compare(view.model.state, UserLoginModel.NotLogged)
            verify(view.model.localAccount)
            var email = child(view, "email")
            compare(email.placeholderText, "Name")
            for (var hidden of ["password", "signUp", "forgotPassword"])
                verify(!child(view, hidden).visible, hidden + " is shown for a local account")
            verify(child(view, "localAccountNote").visible)
            typeInto(email, "ines.lambert")
            verify(screenshots.save(view, "login_local_typed") !== "")
            if (data.key === undefined) {
                mouseClick(child(view, "loginButton"))
            } else {
                keyClick(data.key)
            }
            tryCompare(view.model, "state", UserLoginModel.LoggedIn)
            compare(view.model.name, "ines.lambert")
            compare(view.model.errorMessage, "")
            verify(!child(view, "errorText").visible)
            verify(!child(view, "busy").visible)
            view.model.logout()
            compare(view.model.state, UserLoginModel.NotLogged)
        }

        // An empty name is refused with a text that reads on the panel, in
        // both palettes (the screenshot's check).
        function test_localAccountWithoutName() {
            lumerisTest.useLocalLogin(true)
            var view = makeView()
            var email = child(view, "email")
            mouseClick(email)
            tryVerify(function() { return email.activeFocus })
            keyClick(Qt.Key_Return)
            var errorText = child(view, "errorText")
            tryVerify(function() { return errorText.visible })
            compare(errorText.text, "Enter a user name")
            compare(view.model.state, UserLoginModel.NotLogged)
            verify(screenshots.save(view, "login_local_no_name") !== "")
            lumerisTest.useLocalLogin(false)
        }

        // Tab goes from the name field to the button for a local account,
        // through the password field for a login service.
        function test_tabReachesTheButton() {
            lumerisTest.useLocalLogin(true)
            var view = makeView()
            typeInto(child(view, "email"), "n")
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return child(view, "loginButton").activeFocus })
            lumerisTest.useLoginService("http://127.0.0.1:1")
            view = makeView()
            verify(!view.model.localAccount)
            verify(child(view, "password").visible)
            verify(!child(view, "localAccountNote").visible)
            typeInto(child(view, "email"), "n")
            keyClick(Qt.Key_Tab)
            verify(child(view, "password").activeFocus)
            keyClick(Qt.Key_Tab)
            tryVerify(function() { return child(view, "loginButton").activeFocus })
            lumerisTest.useLocalLogin(false)
        }

        // The identity provider refuses the password: the busy indicator shows
        // only while the request runs, then the service's text stays under the
        // password field until the next attempt. Enter and the button send the
        // same credentials.
        function test_refusedPassword_data() {
            return [{ tag: "Enter", button: false }, { tag: "Login button", button: true }]
        }
        function test_refusedPassword(data) {
            var stub = lumerisTest.startPeer("login_stub.py")
            verify(stub !== "")
            lumerisTest.useLoginService(stub)
            var view = makeView()
            var busy = child(view, "busy")
            var errorText = child(view, "errorText")
            compare(view.model.state, UserLoginModel.NotLogged)
            verify(!busy.visible)
            typeInto(child(view, "email"), "denied")
            typeInto(child(view, "password"), "wrong-password")
            if (data.button)
                mouseClick(child(view, "loginButton"))
            else
                keyClick(Qt.Key_Enter)
            compare(view.model.state, UserLoginModel.LoggingIn)
            verify(busy.visible)
            verify(!errorText.visible)
            verify(screenshots.save(view, "login_busy") !== "")
            tryCompare(view.model, "state", UserLoginModel.NotLogged, 10000)
            verify(!busy.visible)
            verify(view.model.errorMessage !== "")
            verify(errorText.visible)
            compare(errorText.text, view.model.errorMessage)
            verify(screenshots.save(view, "login_refused") !== "")

            var requests = lumerisTest.peerRecords(stub)
            compare(requests.length, 1)
            compare(JSON.parse(requests[0].body).username, "denied")
            compare(JSON.parse(requests[0].body).password, "wrong-password")

            // The next attempt clears the text while it runs.
            keyClick(Qt.Key_Enter)
            compare(view.model.state, UserLoginModel.LoggingIn)
            verify(!errorText.visible)
            tryCompare(view.model, "state", UserLoginModel.NotLogged, 10000)
            verify(errorText.visible)
            compare(lumerisTest.peerRecords(stub).length, 2)

            // The two links open the login service's pages in the browser.
            lumerisTest.clearOpenedUrls()
            mouseClick(child(view, "signUp"))
            mouseClick(child(view, "forgotPassword"))
            compare(lumerisTest.openedUrls(), [view.model.signUpLink, view.model.forgotPasswordLink])
            verify(view.model.signUpLink.indexOf(stub) === 0)
            lumerisTest.useLocalLogin(false)
        }
    }
}
