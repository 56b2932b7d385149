import QtQuick
import QtTest
import Control 1.0 as C

// The native types under a real scene: the grabber's picture size and
// order of events, the colouring shader, the blurred picture and its
// rounded parts, and the UI events of the controls.
Item {
    id: root
    width: 800
    height: 600

    Rectangle {
        id: subject
        width: 300
        height: 200
        color: "#2080ff"
        Rectangle { width: 100; height: 100; color: "yellow" }
    }
    Rectangle {
        id: iconBackground
        x: 400
        width: 64
        height: 64
        color: "black"
        C.ColorizedIcon {
            id: icon
            anchors.fill: parent
            source: "qrc:/icons/close.png"
            color: "#ff0000"
        }
    }
    // A picture of four coloured quarters, shared by two rounded parts.
    Item {
        id: quarters
        width: 200
        height: 100
        visible: false
        Rectangle { width: 100; height: 50; color: "#ff0000" }
        Rectangle { x: 100; width: 100; height: 50; color: "#0000ff" }
        Rectangle { y: 50; width: 100; height: 50; color: "#00ff00" }
        Rectangle { x: 100; y: 50; width: 100; height: 50; color: "#ffff00" }
    }
    ShaderEffectSource { id: quartersLayer; visible: false; sourceItem: quarters }
    Rectangle {
        id: partsBackground
        x: 500
        width: 140
        height: 40
        color: "white"
        C.FrostedPart {
            id: topLeftPart
            width: 60
            height: 40
            source: quartersLayer
            area: Qt.rect(0, 0, 0.5, 0.5)
            radius: 20
        }
        C.FrostedPart {
            x: 80
            width: 60
            height: 40
            source: quartersLayer
            area: Qt.rect(0.5, 0.5, 0.5, 0.5)
            radius: 20
        }
    }
    // A sharp edge, black to white, blurred small and shown large.
    Item {
        id: edge
        width: 160
        height: 40
        visible: false
        Rectangle { width: 80; height: 40; color: "black" }
        Rectangle { x: 80; width: 80; height: 40; color: "white" }
    }
    C.Frost {
        id: edgeFrost
        width: 40
        height: 10
        visible: false
        source: edge
        rect: Qt.rect(0, 0, 160, 40)
    }
    C.FrostedPart {
        id: edgeShown
        x: 500
        y: 100
        width: 160
        height: 40
        source: edgeFrost
    }
    C.ImageGrabberModel { id: grabber }
    SignalSpy { id: finished; target: grabber; signalName: "finished" }
    SignalSpy { id: failed; target: grabber; signalName: "failed" }
    SignalSpy { id: saved; target: grabber; signalName: "saved" }
    Component {
        id: grabberItem
        C.ImageGrabber { width: 300; height: 200; target: subject }
    }
    property string clipboardAtFinish: "unset"
    Connections {
        target: grabber
        function onFinished() { root.clipboardAtFinish = helper.clipboardImageSize() }
    }

    Component { id: button; C.Button { text: "Open" } }
    Component { id: checkBox; C.CheckBox { text: "Keep" } }
    Component { id: switchControl; C.Switch {} }
    Component { id: tab; C.TabButton { text: "Tab" } }
    Component { id: overlayed; C.OverlayedButton { source: "qrc:/icons/zoom.png" } }

    TestCase {
        name: "Native"
        when: windowShown

        function init() {
            finished.clear()
            failed.clear()
            saved.clear()
            eventRecorder.clear()
        }

        function test_grab_is_twice_the_item_size() {
            var path = helper.tempPath("veldra-grab.png")
            grabber.exportToFile(subject, path)
            tryCompare(finished, "count", 1, 5000)
            var size = helper.identify(path)
            if (size === "")
                skip("ImageMagick identify is not installed")
            compare(size, "600x400")
            // At the size asked for: the picture's own.
            grabber.exportToFile(subject, path, Qt.size(150, 100))
            tryCompare(finished, "count", 2, 5000)
            compare(helper.identify(path), "150x100")
            compare(failed.count, 0)
        }

        // A picture written is said with its path, over the grabber too.
        function test_saved_export_is_said() {
            var path = helper.tempPath("veldra \"said\".jpg")
            grabber.exportToFile(subject, path)
            tryCompare(saved, "count", 1, 5000)
            compare(saved.signalArguments[0][0], path)

            var item = createTemporaryObject(grabberItem, root)
            item.model.exportToFile(item.sourceItem, path)
            var shown = findChild(item, "grabSaved")
            tryVerify(function() { return shown.visible }, 5000)
            compare(findChild(item, "grabSavedText").text, "Picture saved to " + path)
            verify(!findChild(item, "grabFailure").visible)
        }

        function test_finished_comes_before_the_clipboard() {
            helper.clearClipboard()
            grabber.copyToClipboard(subject)
            tryCompare(finished, "count", 1, 5000)
            compare(root.clipboardAtFinish, "0x0")
            compare(helper.clipboardImageSize(), "600x400")
        }

        function test_null_item_does_nothing() {
            grabber.copyToClipboard(null)
            grabber.exportToFile(null, helper.tempPath("never.png"))
            wait(100)
            compare(finished.count, 0)
        }

        // A picture that cannot be written is logged and said, with its path
        // and the reason; the grabber shows the text.
        function test_unwritable_export_is_reported() {
            ignoreWarning(new RegExp("Could not write the picture to"))
            grabber.exportToFile(subject, "/nonexistent-folder/grab.png")
            tryCompare(finished, "count", 1, 5000)
            tryCompare(failed, "count", 1, 5000)
            var message = failed.signalArguments[0][0]
            verify(message.indexOf("/nonexistent-folder/grab.png") >= 0, message)
            verify(message.indexOf("No such file or directory") >= 0, message)

            var item = createTemporaryObject(grabberItem, root)
            ignoreWarning(new RegExp("Could not write the picture to"))
            item.model.exportToFile(item.sourceItem, "/nonexistent-folder/grab.jpg")
            var shown = findChild(item, "grabFailure")
            tryVerify(function() { return shown.visible }, 5000)
            verify(findChild(item, "grabFailureText").text.indexOf("/nonexistent-folder/grab.jpg") >= 0)
        }

        function test_colorize_shader_paints_the_icon_in_its_colour() {
            waitForRendering(icon)
            var image = grabImage(iconBackground)
            // The cross passes through the centre; a corner stays background.
            var centre = image.pixel(32, 32)
            verify(centre.r > 0.9 && centre.g < 0.1 && centre.b < 0.1, "centre " + centre)
            var between = image.pixel(32, 5)
            verify(between.r < 0.1, "between the arms " + between)
            screenshots.save(iconBackground, "colorized-icon")
        }

        // Each part shows its own quarter of the shared picture, upright, and
        // the picture behind where its rounded corners leave the rectangle.
        function test_frosted_parts_show_their_part_of_the_picture() {
            waitForRendering(topLeftPart)
            var image = grabImage(partsBackground)
            var near = function(pixel, r, g, b) {
                return Math.abs(pixel.r - r) < 0.1 && Math.abs(pixel.g - g) < 0.1 && Math.abs(pixel.b - b) < 0.1
            }
            verify(near(image.pixel(30, 20), 1, 0, 0), "top left quarter " + image.pixel(30, 20))
            verify(near(image.pixel(110, 20), 1, 1, 0), "bottom right quarter " + image.pixel(110, 20))
            verify(near(image.pixel(1, 1), 1, 1, 1), "outside the corner " + image.pixel(1, 1))
            verify(near(image.pixel(81, 38), 1, 1, 1), "outside the corner " + image.pixel(81, 38))
            verify(near(image.pixel(70, 20), 1, 1, 1), "between the parts " + image.pixel(70, 20))
            screenshots.save(partsBackground, "frosted-parts")
        }

        // The frost blurs the edge into a ramp: black and white far from it,
        // grey across it, the same down the picture.
        function test_frost_blurs_its_picture() {
            waitForRendering(edgeShown)
            var image = grabImage(edgeShown)
            compare(image.width, 160)
            verify(image.pixel(2, 20).r < 0.1, "far left " + image.pixel(2, 20))
            verify(image.pixel(157, 20).r > 0.9, "far right " + image.pixel(157, 20))
            var middle = image.pixel(80, 20).r
            verify(middle > 0.3 && middle < 0.7, "at the edge " + middle)
            verify(image.pixel(70, 20).r > 0.05 && image.pixel(70, 20).r < middle, "before the edge " + image.pixel(70, 20))
            verify(image.pixel(90, 20).r < 0.95 && image.pixel(90, 20).r > middle, "after the edge " + image.pixel(90, 20))
            compare(image.pixel(80, 2).r.toFixed(1), image.pixel(80, 37).r.toFixed(1))
            screenshots.save(edgeShown, "frost-edge")
        }

        // The frost takes its picture of the part it shows at its own size:
        // made at a quarter of the part's width and height, it costs a
        // sixteenth of a picture at the part's size, redrawn with every
        // change beneath it (a playing video's every picture).
        function test_frost_takes_its_picture_at_its_own_size() {
            var capture = findChild(edgeFrost, "frostCapture")
            verify(capture !== null, "the frost's capture")
            compare(capture.textureSize, Qt.size(edgeFrost.width, edgeFrost.height))
        }

        function test_identifier_logs_data() {
            return [
                { tag: "Button", component: button, act: "click", value: "" },
                { tag: "CheckBox", component: checkBox, act: "click", value: "true" },
                { tag: "Switch", component: switchControl, act: "click", value: "" },
                { tag: "TabButton", component: tab, act: "click", value: "" },
                { tag: "OverlayedButton", component: overlayed, act: "click", value: "" },
            ]
        }
        function test_identifier_logs(data) {
            var quiet = createTemporaryObject(data.component, root, { x: 0, y: 300 })
            waitForRendering(quiet)
            mouseClick(quiet)
            compare(eventRecorder.count, 0, "a control without identifier logs nothing")
            var logged = createTemporaryObject(data.component, root, { x: 0, y: 400, identifier: "test_event" })
            waitForRendering(logged)
            mouseClick(logged)
            compare(eventRecorder.count, 1)
            compare(eventRecorder.last().name, "test_event")
            compare(eventRecorder.last().value, data.value)
        }
    }
}
