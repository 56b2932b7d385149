import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Control 1.0 as C
import "qrc:/control/qml/Contrast.js" as Contrast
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

        // The error reads on its plate as drawn (its glyphs are thin at 8
        // points, italic): the body of its strokes stands out 4.5:1 from the
        // plate, on both palettes.
        function test_errorReadsAsDrawn_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_errorReadsAsDrawn(data) {
            lumerisTest.useLocalLogin(true)
            lumerisTest.setGraphicsDark(data.dark)
            var view = makeView()
            mouseClick(child(view, "loginButton"))
            var errorText = child(view, "errorText")
            tryVerify(function() { return errorText.visible })
            var plate = child(view, "errorPlate")
            waitForRendering(view)
            // The view lies at the window's corner: its grab is in its own coordinates.
            var image = grabImage(view)
            var at = errorText.mapToItem(view, (errorText.width - errorText.contentWidth) / 2, 0)
            var pixels = []
            for (var y = Math.floor(at.y); y < Math.ceil(at.y + errorText.contentHeight); ++y) {
                for (var x = Math.floor(at.x); x < Math.ceil(at.x + errorText.contentWidth); ++x)
                    pixels.push(image.pixel(x, y))
            }
            var drawn = drawnBody(pixels, plate.color)
            var ratio = Contrast.ratio(drawn, plate.color)
            lumerisTest.setGraphicsDark(true)
            lumerisTest.useLocalLogin(false)
            verify(ratio >= 4.5, "the error is drawn " + drawn + " on " + plate.color + ": " + ratio.toFixed(2) + ":1")
        }
        // The colour a text is drawn in: the mean of its pixels at least half
        // as far from the background as the farthest one (its strokes'
        // bodies, without their smoothed edges).
        function drawnBody(pixels, background) {
            function distance(a) {
                return Math.abs(a.r - background.r) + Math.abs(a.g - background.g) + Math.abs(a.b - background.b)
            }
            var farthest = 0
            for (var p of pixels)
                farthest = Math.max(farthest, distance(p))
            var sum = [0, 0, 0], count = 0
            for (p of pixels) {
                if (farthest > 0 && 2 * distance(p) >= farthest) {
                    sum[0] += p.r; sum[1] += p.g; sum[2] += p.b; ++count
                }
            }
            return count > 0 ? Qt.rgba(sum[0] / count, sum[1] / count, sum[2] / count, 1) : background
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
