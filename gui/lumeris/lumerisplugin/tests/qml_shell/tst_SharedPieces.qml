import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Control 1.0 as C
import "qrc:/control/qml/Contrast.js" as Contrast
import Lumeris 1.0

// The small shared pieces: what shows and what hides.
TestCase {
    id: testCase
    name: "SharedPieces"
    when: windowShown
    visible: true
    width: 900
    height: 700

    Component {
        id: pieces
        Column {
            spacing: 10
            property alias chapter: chapter
            property alias untitled: untitled
            property alias logo: logo
            property alias plainLogo: plainLogo
            Chapter {
                id: chapter
                width: 600
                title: "Recent flights"
                Text { text: "content below"; color: palette.windowText }
            }
            Chapter {
                id: untitled
                width: 600
                Text { text: "no title"; color: palette.windowText }
            }
            LumerisLogo { id: logo; extraText: "desk"; tag: "beta" }
            LumerisLogo { id: plainLogo }
            Box {
                Text { text: "in a box"; color: palette.windowText }
            }
        }
    }
    Component {
        id: popup
        LumerisPopup {
            Text { text: "A message"; color: palette.windowText }
        }
    }
    Component {
        id: replacement
        Text { text: "replacing title" }
    }

    function test_pieces() {
        var item = createTemporaryObject(pieces, testCase)
        // Not registered: a sibling document of the module's resources.
        var tips = Qt.createComponent("qrc:/qml/TipsItem.qml")
        compare(tips.status, Component.Ready, tips.errorString())
        verify(tips.createObject(item, { "source": "qrc:/images/tarvo3.png", "title": "Connect the drone with the USB3 cable",
                                         "subtitle": "USB3", "subtitleSource": "qrc:/icons/ssd.png" }))
        waitForRendering(item)
        var title = findChild(item.chapter, "chapterTitle")
        verify(title.visible)
        compare(title.font.capitalization, Font.AllUppercase)
        verify(!findChild(item.untitled, "chapterTitle").visible, "an empty title hides")
        verify(!item.untitled.header.visible)

        compare(item.logo.text.text, "LUMERIS desk")
        verify(findChild(item.logo, "tag").visible)
        compare(item.plainLogo.text.text, "LUMERIS")
        verify(!findChild(item.plainLogo, "tag").visible)
        compare(item.plainLogo.implicitHeight, 50)
        screenshots.save(item, "shared_pieces")

        item.chapter.titleItem = createTemporaryObject(replacement, testCase)
        verify(!title.visible, "the title item replaces the title")
        compare(item.chapter.titleItem.parent.visible, true)
    }

    Component {
        id: lateChapter
        Item {
            property alias chapter: chapter
            Chapter {
                id: chapter
                width: 600
                Text { text: "content below"; color: palette.windowText }
            }
        }
    }

    // A heading shows once its chapter is shown and titled, whatever the
    // chapter was when it was made.
    function test_chapterHeadingShowsWhenItCan_data() {
        return [{ tag: "hidden when made", hidden: true, title: "Exports" },
                { tag: "untitled when made", hidden: false, title: "" },
                { tag: "hidden and untitled when made", hidden: true, title: "" }]
    }
    function test_chapterHeadingShowsWhenItCan(data) {
        var holder = createTemporaryObject(lateChapter, testCase, { visible: !data.hidden })
        holder.chapter.title = data.title
        waitForRendering(testCase)
        holder.visible = true
        holder.chapter.title = "Flights"
        waitForRendering(testCase)
        verify(holder.chapter.header.visible, "the header stays hidden")
        verify(findChild(holder.chapter, "chapterTitle").visible)
        holder.chapter.title = ""
        verify(!holder.chapter.header.visible, "an emptied title hides the header")
    }

    function test_popupClosesOnlyByItsContent() {
        var p = createTemporaryObject(popup, testCase)
        p.open()
        tryCompare(p, "opened", true)
        verify(p.modal)
        mouseClick(testCase, 5, 5)
        verify(p.visible, "no automatic closing")
        screenshots.save(p.contentItem, "lumeris_popup")
        p.close()
    }

    // The pop-up's mark stands out 3:1 from its disc, as drawn, on both palettes.
    function test_popupMarkReadsAsDrawn_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }
    function test_popupMarkReadsAsDrawn(data) {
        lumerisTest.setGraphicsDark(data.dark)
        var p = createTemporaryObject(popup, testCase)
        p.open()
        tryCompare(p, "opened", true)
        var disc = p.contentItem.children[0]
        // Drawn in the window's overlay: grabbed with the window's content.
        var scene = disc.Window.window.contentItem
        waitForRendering(scene)
        var ratio = Items.strongestPixel(grabImage(scene), scene, disc.children[0],
                                         function(pixel) { return Contrast.ratio(pixel, disc.color) })
        screenshots.save(p.contentItem, "lumeris_popup_" + data.tag)
        p.close()
        lumerisTest.setGraphicsDark(true)
        verify(ratio >= 3, "the mark stands out " + ratio.toFixed(2) + ":1")
    }
}
