import QtQuick
import QtTest
import "../qml_shared/Items.js" as Items
import Lumeris 1.0

// The home page in the test host: the news strip from the loopback feed,
// the recent flights' search and the opening of a flight file.
Item {
    id: root
    width: 1280
    height: 800

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    TestCase {
        id: testCase
        name: "HomePage"
        when: windowShown

        Component {
            id: rootModel
            VeldraModel {}
        }

        function child(item, name) {
            return Items.child(item, name)
        }

        // The host with the home page in its pages layer.
        function makeHome() {
            var component = Qt.createComponent("qrc:/lumeristest/TestApplicationView.qml")
            compare(component.status, Component.Ready, component.errorString())
            var host = createTemporaryObject(component, root)
            host.veldramodel = createTemporaryObject(rootModel, root)
            var page = host.load("qrc:/qml/view/welcomepage-view.qml", { veldramodel: host.veldramodel,
                                                                         width: host.width, height: host.height })
            verify(page)
            var home = { host: host, page: page, news: child(page, "news"), recent: child(page, "recentFlights") }
            // The grid's header is laid out: the chapter sits below the news
            // (when the news are shown).
            var opener = child(page, "openFlight")
            tryVerify(function() {
                var top = opener.mapToItem(page, 0, 0).y
                return top >= 0
                    && (!home.news.visible || top >= home.news.mapToItem(page, 0, home.news.height).y)
            })
            // The grid is placed at its beginning once its header is complete.
            wait(0)
            return home
        }

        function cleanup() {
            lumerisTest.setSetting("news/feedUrl", "")
            lumerisTest.closeAllFlights()
            verify(lumerisTest.runTasks())
        }

        // Without a feed address nothing is fetched and the news are hidden.
        function test_noFeedAddressFetchesNothing() {
            var feed = lumerisTest.startPeer("rss_feed.py")
            var home = makeHome()
            wait(0)
            compare(home.news.count, 0)
            verify(!home.news.visible)
            compare(home.news.feed.status, NewsFeed.Null)
            compare(lumerisTest.peerRecords(feed).length, 0)
            var opener = child(home.page, "openFlight")
            verify(opener.mapToItem(home.page, 0, 0).y < 250)
        }

        // The feed's texts load nothing and open nothing: a title holding
        // pictures (one on 127.0.0.2, one local) is shown as its text, local,
        // script and data pictures are not loaded and such links not opened.
        function test_aHostileFeedLoadsAndOpensNothing() {
            var spy = lumerisTest.startPeer("hostile_peer.py")
            var feed = lumerisTest.startPeer("rss_feed.py")
            verify(spy !== "" && feed !== "")
            var spyPort = spy.substring(spy.lastIndexOf(":") + 1)
            lumerisTest.setSetting("news/feedUrl", feed + "/hostile.xml?spy=" + spyPort)
            var home = makeHome()
            verify(home.news.visible)
            tryCompare(home.news, "count", 3, 10000)
            var list = child(home.news, "newsList")
            lumerisTest.clearOpenedUrls()
            for (var i = 0; i < 3; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                tryVerify(function() { return list.itemAtIndex(i) !== null })
                var card = list.itemAtIndex(i)
                var title = child(card, "title")
                compare(title.textFormat, Text.PlainText)
                verify(card.title.length > 0)
                compare(title.text, card.title)
                var picture = child(card, "picture")
                compare(picture.source.toString(), "")
                compare(picture.status, Image.Null)
                mouseClick(card)
            }
            compare(child(list.itemAtIndex(0), "title").text.indexOf('<img src="http://127.0.0.2:'), 0)
            compare(lumerisTest.openedUrls(), [])
            // Drawn, and given time to fetch what it should not have.
            verify(screenshots.save(home.host, "home_hostile_news") !== "")
            wait(300)
            compare(lumerisTest.peerRecords(spy), [])
        }

        // A local feed that is not a regular file (a device without end) is
        // refused at once; the strip stays empty.
        function test_aFeedThatIsADeviceIsRefused() {
            lumerisTest.setSetting("news/feedUrl", "file:///dev/zero")
            var home = makeHome()
            tryCompare(home.news.feed, "status", NewsFeed.Error)
            compare(home.news.count, 0)
            verify(home.news.feed.errorString.indexOf("not a regular file") >= 0, home.news.feed.errorString)
        }

        // A news picture that never ends is fetched within the feed's bounds:
        // its card shows without the picture, the next card's picture shows,
        // and the program's memory stays bounded.
        function test_aPictureWithoutEndIsNotLoaded() {
            var feed = lumerisTest.startPeer("rss_feed.py")
            verify(feed !== "")
            var before = lumerisTest.residentBytes()
            verify(before > 0)
            var bound = 512 * 1024 * 1024
            lumerisTest.setSetting("news/feedUrl", feed + "/endless.xml")
            var home = makeHome()
            tryCompare(home.news, "count", 2, 10000)
            var list = child(home.news, "newsList")
            tryVerify(function() { return list.itemAtIndex(0) !== null && list.itemAtIndex(1) !== null })
            var endless = list.itemAtIndex(0)
            compare(endless.title, "A picture without end")
            compare(endless.image, feed + "/endless.png")
            // Until the picture's fetch has ended, or the memory it takes
            // shows that it never will.
            var grown = 0
            tryVerify(function() {
                grown = lumerisTest.residentBytes() - before
                return grown > bound
                    || (endless.pictureCopy !== undefined && endless.pictureCopy.status === NewsFeed.Error)
            }, 60000)
            verify(grown < bound, "the memory grew by " + Math.round(grown / 1048576) + " MiB")
            verify(endless.pictureCopy.errorString.indexOf("is larger than 4 MiB") >= 0,
                   endless.pictureCopy.errorString)
            verify(lumerisTest.peerRecords(feed).some(function(r) { return r.path === "/endless.png" }))
            compare(child(endless, "picture").status, Image.Null)
            compare(child(endless, "title").text, "A picture without end")
            tryCompare(child(list.itemAtIndex(1), "picture"), "status", Image.Ready, 10000)
            verify(screenshots.save(home.host, "home_news_endless_picture") !== "")
        }

        function test_newsFromTheFeed() {
            var feed = lumerisTest.startPeer("rss_feed.py")
            verify(feed !== "")
            lumerisTest.setSetting("news/feedUrl", feed + "/feed.xml")
            var home = makeHome()
            verify(home.news.visible)
            tryCompare(home.news, "count", 6, 10000)
            var list = child(home.news, "newsList")
            // The card of row i once the strip has made it.
            function card(i) {
                tryVerify(function() { return list.itemAtIndex(i) !== null })
                return list.itemAtIndex(i)
            }
            var first = card(0)
            compare(first.title, "Tarvo 3 firmware brings faster mapping")
            compare(first.image, feed + "/news1.png")
            compare(first.link, feed + "/articles/1")
            compare(first.content, "Mapping a boiler now takes half the time.")
            compare(first.date, RssContentParser.date("Fri, 06 Nov 2026 10:15:00 GMT"))
            verify(first.date !== "")
            // A click opens the article in the browser.
            lumerisTest.clearOpenedUrls()
            mouseClick(first)
            compare(lumerisTest.openedUrls(), [feed + "/articles/1"])
            compare(card(1).content, "How a plant team maps its silos every month.")
            for (var shown = 0; shown < 3; ++shown)
                tryCompare(child(card(shown), "picture"), "status", Image.Ready, 10000)
            verify(screenshots.save(home.host, "home_news") !== "")

            // The item without picture, link or date.
            list.positionViewAtEnd()
            var note = card(5)
            compare(note.image, "")
            compare(note.link, "")
            compare(note.date, "")
            lumerisTest.clearOpenedUrls()
            mouseClick(note)
            compare(lumerisTest.openedUrls(), [])
            compare(child(note, "picture").status, Image.Null)

            // The wheel scrolls sideways within the strip.
            list.contentX = 0
            var end = list.contentWidth - list.width
            verify(end > 240)
            mouseWheel(list, 100, 100, 0, -120)
            compare(list.contentX, 120)
            mouseWheel(list, 100, 100, 0, 240)
            compare(list.contentX, 0)
            mouseWheel(list, 100, 100, 0, -100000)
            fuzzyCompare(list.contentX, end, 1)
            verify(screenshots.save(home.host, "home_news_scrolled") !== "")
            var paths = lumerisTest.peerRecords(feed).map(function(r) { return r.path })
            verify(paths.indexOf("/feed.xml") >= 0)
        }

        // Typing in the search box shows the matching flights instead of the
        // whole list. While the box's typing delay runs the grid keeps the
        // rows it shows; it takes the search's rows once the text is applied
        // (never the search before, empty) and shows the matching flights;
        // an emptied box gives the whole list back.
        function test_search() {
            var uuids = lumerisTest.writeFlights(3)
            compare(uuids.length, 3)
            var home = makeHome()
            var recent = home.recent
            var flights = home.host.veldramodel.flights.flights
            verify(recent.proxy === flights.proxy)
            var grid = recent.gridView
            var wholeList = function() { return grid.count > 0 && grid.count === flights.proxy.rowCount() }
            tryVerify(wholeList)
            var search = child(recent, "search")
            verify(search)
            var wanted = flights.model.get(1).modelData
            var taken = []
            var record = function() {
                taken.push({ search: grid.model === search.proxy, text: search.proxy.search,
                             rows: search.proxy.rowCount() })
            }
            grid.modelChanged.connect(record)
            mouseClick(search)
            var name = wanted.flightDisplay
            for (var i = 0; i < name.length; ++i)
                keyClick(name[i])
            tryVerify(function() { return recent.proxy === search.proxy })
            tryVerify(function() { return search.proxy.search === name })
            grid.modelChanged.disconnect(record)
            compare(taken.length, 1, JSON.stringify(taken))
            verify(taken[0].search)
            verify(taken[0].text !== "", "the grid took the search before its text was applied")
            verify(taken[0].rows > 0, "the grid took the search before its rows were filtered")

            tryCompare(grid, "count", search.proxy.rowCount())
            verify(grid.count >= 1 && grid.count < flights.count)
            verify(grid.count < flights.proxy.rowCount())
            var shown = []
            for (var row = 0; row < grid.count; ++row) {
                var cell = grid.itemAtIndex(row)
                verify(cell)
                shown.push(cell.modelData.uuid)
            }
            verify(shown.indexOf(wanted.uuid) >= 0, JSON.stringify(shown))
            verify(screenshots.save(home.host, "home_search") !== "")

            // The box takes the keyboard again: the grab may have moved it.
            mouseClick(search)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
            tryVerify(function() { return recent.proxy === flights.proxy })
            tryVerify(wholeList)
            search.close()
        }

        // Keys typed the moment the search applies (the grid takes its rows
        // and makes its tiles, one of which takes the keyboard focus), and
        // after, land in the box, not in a tile.
        function test_search_keeps_the_keys_typed_as_it_applies() {
            lumerisTest.writeFlights(3)
            var home = makeHome()
            var recent = home.recent
            var flights = home.host.veldramodel.flights.flights
            var grid = recent.gridView
            tryVerify(function() { return grid.count > 0 && grid.count === flights.proxy.rowCount() })
            var search = child(recent, "search")
            var name = flights.model.get(1).modelData.flightDisplay
            var typeRest = function() {
                grid.modelChanged.disconnect(typeRest)
                Qt.callLater(function() {
                    for (var i = 3; i < name.length; ++i)
                        keyClick(name[i])
                })
            }
            grid.modelChanged.connect(typeRest)
            // The grid is placed at its beginning again once its rows are in.
            tryVerify(function() { return search.mapToItem(null, 0, 0).y >= 0 })
            mouseClick(search)
            for (var i = 0; i < 3; ++i)
                keyClick(name[i])
            tryVerify(function() { return search.proxy.search === name }, 5000,
                      "searching \"" + search.proxy.search + "\" for \"" + name + "\"")
            // Once the grid shows the matching flights, the box still takes
            // the keys.
            tryCompare(grid, "count", search.proxy.rowCount())
            keyClick(Qt.Key_Backspace)
            tryVerify(function() { return search.proxy.search === name.slice(0, -1) }, 5000,
                      "searching \"" + search.proxy.search + "\" after a backspace")
            search.close()
        }

        // Flights that arrive while the user types (a large library is still
        // being listed) make the grid give its current tile the keyboard
        // focus again: the next key still lands in the box, also once a
        // search shows no flight and the grid is empty.
        function test_search_keeps_the_keys_while_flights_arrive() {
            lumerisTest.writeFlights(3)
            var home = makeHome()
            var recent = home.recent
            var flights = home.host.veldramodel.flights.flights
            var grid = recent.gridView
            tryVerify(function() { return grid.count > 0 && grid.count === flights.proxy.rowCount() })
            var search = child(recent, "search")
            var typed = flights.model.get(0).modelData.flightDisplay.slice(0, 2)
            tryVerify(function() { return search.mapToItem(null, 0, 0).y >= 0 })
            mouseClick(search)
            keyClick(typed[0])
            keyClick(typed[1])
            tryVerify(function() { return search.proxy.search === typed })
            tryCompare(grid, "count", search.proxy.rowCount())
            var shown = grid.count
            verify(shown > 0)
            waitForRendering(grid)
            lumerisTest.writeFlights(3)
            tryVerify(function() { return search.proxy.rowCount() > shown && grid.count === search.proxy.rowCount() })
            waitForRendering(grid)
            // No flight holds this text.
            keyClick("q")
            keyClick("q")
            tryVerify(function() { return search.proxy.search === typed + "qq" }, 5000,
                      "searching \"" + search.proxy.search + "\" for \"" + typed + "qq\"")
            tryCompare(grid, "count", 0)
            waitForRendering(grid)
            keyClick(Qt.Key_Backspace)
            tryVerify(function() { return search.proxy.search === typed + "q" }, 5000,
                      "searching \"" + search.proxy.search + "\" after a backspace")
            search.close()
        }

        // "Open flight..." logs its identifier and opens its dialog; the chosen
        // file is opened and shown through the host, also when it is open already.
        function test_openFlightFile() {
            var uuids = lumerisTest.writeFlights(1)
            var home = makeHome()
            eventRecorder.clear()
            var button = child(home.recent, "openFlight")
            mouseClick(button)
            compare(eventRecorder.last().name, "welcome_page_open_existing_from_ekvo")
            compare(eventRecorder.last().value, "")
            var dialog = home.recent.fileDialog
            dialog.close()

            dialog.file = "file://" + lumerisTest.flightFile(uuids[0])
            dialog.accepted()
            verify(lumerisTest.runTasks())
            tryCompare(home.host, "previews", [uuids[0]])
            dialog.accepted()
            verify(lumerisTest.runTasks())
            tryCompare(home.host, "previews", [uuids[0], uuids[0]])
        }
    }
}
