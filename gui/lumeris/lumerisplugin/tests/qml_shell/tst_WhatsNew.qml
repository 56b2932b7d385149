import QtQuick
import QtTest
import Lumeris 1.0

// The what's-new popup opens only for a running version newer (as text) than
// the stored one and a text with more than markup; "Ok" stores the version.
TestCase {
    id: testCase
    name: "WhatsNew"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: whatsNew
        WhatsNew {}
    }

    function make(stored, source) {
        lumerisTest.setSetting("whatsnew/version", stored)
        var properties = source ? { "source": source } : {}
        var popup = createTemporaryObject(whatsNew, testCase, properties)
        verify(popup)
        tryVerify(function () { return popup.news !== "" }, 5000, "the text is read")
        wait(0)
        return popup
    }

    function cleanup() {
        lumerisTest.setApplicationVersion("1.0.0")
    }

    function test_opensOnlyWhenNewerWithNews_data() {
        return [
            { tag: "never shown", stored: "", source: "qrc:/shelltest/whatsnew-news.html", opens: true },
            { tag: "older stored", stored: "0.9.0", source: "qrc:/shelltest/whatsnew-news.html", opens: true },
            { tag: "same version", stored: "1.0.0", source: "qrc:/shelltest/whatsnew-news.html", opens: false },
            { tag: "newer stored", stored: "2.0.0", source: "qrc:/shelltest/whatsnew-news.html", opens: false },
            { tag: "markup only", stored: "", source: "qrc:/shelltest/whatsnew-markup-only.html", opens: false },
            { tag: "our resource", stored: "", source: "", opens: false },
        ]
    }
    function test_opensOnlyWhenNewerWithNews(data) {
        var popup = make(data.stored, data.source)
        compare(popup.opened || popup.visible, data.opens)
        // Its contents are made only to be shown.
        compare(findChild(popup.contentItem, "ok") !== null, data.opens)
    }

    function test_textComparison() {
        lumerisTest.setApplicationVersion("1.10.0")
        var popup = make("1.9.0", "qrc:/shelltest/whatsnew-news.html")
        verify(!popup.visible, "\"1.10.0\" sorts before \"1.9.0\" as text")
    }

    function test_okStoresTheRunningVersion() {
        var popup = make("", "qrc:/shelltest/whatsnew-news.html")
        tryCompare(popup, "opened", true)
        screenshots.save(popup.contentItem, "whatsnew")
        mouseClick(findChild(popup.contentItem, "ok"))
        tryCompare(popup, "visible", false)
        compare(popup.version, "1.0.0")
        popup.destroy()
        tryVerify(function () { return lumerisTest.setting("whatsnew/version") === "1.0.0" }, 5000,
                  "stored in the settings category \"whatsnew\"")
        var again = make("1.0.0", "qrc:/shelltest/whatsnew-news.html")
        verify(!again.visible)
    }
}
