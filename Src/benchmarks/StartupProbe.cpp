// The program's own body (the same libraries as lumerisdesk, loaded before
// main the same way) that reports the moment the main window has drawn its
// first frame with the flight library on it, then shuts down in order.
//
// Started by lumerisdesk_startup_bench on a prepared HOME; the environment
// says what to wait for: LUMERISDESK_PROBE_FLIGHTS, the number of stored
// flights (0: the home page drawn empty). Prints on standard output, times
// in CLOCK_MONOTONIC nanoseconds: "libraries-at-main <count>", the shared
// libraries the process maps as main starts (those the dynamic loader
// brought); "first-frame <time>"; "render-thread <1|0>", whether that frame
// was drawn on a thread of its own (Qt Quick's threaded render loop, which
// the program's users get) or on the GUI thread; then "input <time>", the
// moment the main window takes input (no modal window, the splash, blocks it
// any more).
// LUMERISDESK_PROBE_KEYS, when set, is a comma-separated list of texts then
// typed one after the other into the home page's search box, each text's
// characters beyond the previous text as key presses and releases handed to
// the window system's queue, as a keyboard's reach the program. The box
// first takes the focus as a user's click gives it (once the modal splash
// has gone, as clicks reach the window only then), ClickToKeyMs before the
// first key (a quick user's pause between the two): for each text, the line
// "key <text> <nanoseconds>" gives the time from its last key to the swap of
// the first frame that shows the search's tiles (the box holds the text, its
// search is applied, the grid shows the search's rows and has made its first
// tile), the box's typing delay of "typing-delay-ms <ms>" included; then
// "idle <nanoseconds>" gives an update of the idle window to its frame. The
// anchor follows in a window of its own of the same size: a plain text input
// whose text, after the same typing delay, filters a QSortFilterProxyModel
// (any letter case, sorted) over a plain list of the flight table's rows,
// each row's values (every column, every role) read into one text before the
// keys (as the box reads its rows ahead), shown by a plain GridView of plain
// tiles; the same keys typed the same way give "anchor <text> <nanoseconds>"
// each, to the frame that shows its filtered tiles.
// LUMERISDESK_PROBE_OPEN, when set, names a flight file opened as the Open
// button does, with a 10 ms heartbeat timer on the GUI thread; the flight's
// cloud holds LUMERISDESK_PROBE_POINTS points. Lines, times in ms:
// "idle-gap <ms>", the heartbeat's longest gap over 3 s of the idle window
// just before (the anchor); "video|3d|log <ms>", from the open to the first
// frame showing the video's picture, the whole picture of the whole cloud
// (the 3D view's frame synchronised with every point in its scene, the
// picture it shows drawn whole: a large cloud fills in over several frames),
// the drone's log; "gap <at> <ms>", every gap over 50 ms; "open-gap <ms>", the
// longest gap from the open to 5 s after the last of those frames; then
// "seek-gap <ms>", the longest gap over 3 s from a seek to the middle of the
// video (as a click on its time line), "play-gap <ms>", the same over 3 s of
// playing the video on from there (as its play button), and "close-gap
// <ms>", the same from closing the flight (as its tab's button). The
// process's memory, in kB: "rss-idle-kib <kB>", resident just before the
// open; "peak-kib <kB>", its peak resident size (the kernel's high-water
// mark) from its start to the end of the playing, the flight open;
// "rss-playing-kib <kB>", resident then. While the flight opens the
// window draws the frames the program asks for: the probe looks at each as
// it is made, and asks for one itself only when what it waits for holds and
// no frame came for `NudgeMs`, so frames of its own do not weigh on the
// gaps. Standard error says when the open and the close started ("probe:
// open at <CLOCK_MONOTONIC nanoseconds>", "probe: close at ..."), to place a
// profile's samples.
#include "lumerisdesk/Program.h"

#include "FirstFrame.h"
#include "MappedLibraries.h"

#include <coretools/ProcessHeap.h>
#include <veldrabench/Heartbeat.h>
#include <veldrabench/PeakMemory.h>

#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <mission/Flight.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QStringListModel>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// How long the open is watched after the last of its first frames.
constexpr int OpenTailMs = 5000;
// How long the open waits for a frame of the program's own before it asks
// for one, when what it waits for holds.
constexpr int NudgeMs = 500;
// How long the heartbeat is watched after a seek and after the close.
constexpr int ActionWatchMs = 3000;
// From the click into the search box to the first key typed.
constexpr int ClickToKeyMs = 300;
// How long the click waits for the main window to take input.
constexpr int ClickWaitMs = 5000;
// How long the main window may take to take input after its first frame.
constexpr int InputWaitMs = 60000;

/// The home page's library, drawn with its flights (or empty, when none are
/// stored) in the main window.
QQuickWindow* mainWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("mainWindow"))
            return qobject_cast<QQuickWindow*>(window);
    }
    return nullptr;
}

/// Gives `field` the keyboard focus as a user's click does: the click lands
/// once no modal window (the splash) blocks the main window, and activates
/// that window (there is no window manager here to do it). Answers whether
/// the field has the focus.
bool clickInto(QQuickWindow* window, QQuickItem* field)
{
    const auto waitFor = [](const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(5);
        QTimer::singleShot(ClickWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    };
    if (!waitFor([] { return QGuiApplication::modalWindow() == nullptr; }))
        return false;
    window->requestActivate();
    if (!waitFor([window] { return window->isActive(); }))
        return false;
    field->forceActiveFocus(Qt::MouseFocusReason);
    return field->hasActiveFocus();
}

/// Whether the window takes input now: no modal window blocks it.
bool takesInput(QWindow* window)
{
    QWindow* modal = QGuiApplication::modalWindow();
    return window && window->isExposed() && (!modal || modal == window);
}

/// Waits until the main window takes input; answers that moment, or -1.
qint64 waitForInput()
{
    QEventLoop loop;
    qint64 at = -1;
    const auto check = [&] {
        if (at < 0 && takesInput(mainWindow())) {
            at = startupbench::monotonicNs();
            loop.quit();
        }
    };
    // A modal window ends as it hides: each window's hiding is looked at
    // as it happens, besides a frequent look.
    QList<QMetaObject::Connection> connections;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        connections << QObject::connect(window, &QWindow::visibleChanged, &loop, check);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(1);
    QTimer::singleShot(InputWaitMs, &loop, &QEventLoop::quit);
    check();
    if (at < 0)
        loop.exec();
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    return at;
}

/// Hands the keys of `text`'s characters (letters, digits and spaces) to the
/// window system's queue for `window`, each pressed and released, as a
/// keyboard's keys come; false for a character without its key.
bool pressKeys(QWindow* window, const QString& text)
{
    for (const QChar character : text) {
        if (!character.isLetterOrNumber() && character != QLatin1Char(' '))
            return false;
        // Qt's key codes of letters, digits and the space are their upper-case
        // characters' codes.
        const int key = character.toUpper().unicode();
        QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    }
    return true;
}

/// Waits a quick user's pause between a click and the first key.
void pauseBeforeKeys()
{
    QEventLoop pause;
    QTimer::singleShot(ClickToKeyMs, &pause, &QEventLoop::quit);
    pause.exec();
}

/// Types the texts, one after the other, into `window` as keys: prints
/// "<label> <text> <nanoseconds>" for each, from its last key to the swap of
/// the first frame on which `shows` holds for the text.
bool timeTexts(const char* label, QQuickWindow* window, const QStringList& texts,
               const std::function<bool(const QString&)>& shows, const std::function<QString()>& state)
{
    QString typed;
    for (const QString& text : texts) {
        if (!text.startsWith(typed) || text == typed) {
            std::fprintf(stderr, "probe: \"%s\" does not follow \"%s\" with more keys\n", qPrintable(text),
                         qPrintable(typed));
            return false;
        }
        const qint64 pressed = startupbench::monotonicNs();
        if (!pressKeys(window, text.mid(typed.size())))
            return false;
        typed = text;
        const qint64 at = startupbench::waitForFirstFrame([window] { return window; },
                                                          [&shows, text](QQuickWindow*) { return shows(text); });
        if (at < 0) {
            std::fprintf(stderr, "probe: %s \"%s\" was not shown (%s)\n", label, qPrintable(text),
                         qPrintable(state()));
            return false;
        }
        std::printf("%s %s %lld\n", label, qPrintable(text), static_cast<long long>(at - pressed));
    }
    return true;
}

/// What a search shows: the text typed, the search applied, the grid's rows.
QString searchState(QQuickItem* field, const QString& applied, QQuickItem* grid, QAbstractItemModel* model)
{
    QQuickItem* focused = field->window() ? field->window()->activeFocusItem() : nullptr;
    return QStringLiteral("typed \"%1\", searched \"%2\", the grid shows %3 rows of %4, of the search's %5; "
                          "the keys go to %6 of a window that is %7")
        .arg(field->property("text").toString(), applied)
        .arg(grid->property("count").toInt())
        .arg(grid->property("model").value<QObject*>() == model ? QStringLiteral("the search")
                                                                 : QStringLiteral("another model"))
        .arg(model->rowCount())
        .arg(focused == field ? QStringLiteral("the box")
                              : focused ? QString::fromLatin1(focused->metaObject()->className())
                                        : QStringLiteral("nothing"))
        .arg(field->window() && field->window()->isActive() ? QStringLiteral("active")
                                                             : QStringLiteral("not active"));
}

/// The grid that shows `model`'s rows as tiles: it holds the model's rows
/// and has made the first of them.
bool gridShows(QQuickItem* grid, QAbstractItemModel* model)
{
    if (!grid || !model || grid->property("model").value<QObject*>() != model)
        return false;
    const int rows = model->rowCount();
    if (grid->property("count").toInt() != rows)
        return false;
    QQuickItem* first = nullptr;
    return rows == 0
        || (QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0))
            && first);
}

/// The anchor of the search: a plain text input that filters, after the
/// typing delay, a QSortFilterProxyModel over the flight table's row texts,
/// which a plain grid shows, in a window of the main window's size.
const char AnchorWindow[] = R"(
import QtQuick
import QtQuick.Window
Window {
    id: window
    visible: true
    property alias field: field
    property alias grid: grid
    property string applied
    TextInput {
        id: field
        x: 10
        y: 10
        width: 300
        height: 30
        onTextChanged: delay.restart()
    }
    Timer {
        id: delay
        interval: typingDelayMs
        onTriggered: {
            filter.setFilterFixedString(field.text)
            window.applied = field.text
        }
    }
    GridView {
        id: grid
        y: 50
        width: window.width
        height: window.height - 50
        cellWidth: 530
        cellHeight: 200
        model: filter
        delegate: Rectangle {
            required property string display
            width: grid.cellWidth - 10
            height: grid.cellHeight - 10
            border.width: 1
            Text { anchors.fill: parent; text: parent.display; elide: Text.ElideRight }
        }
    }
}
)";

/// The same texts typed into the anchor; prints "anchor <text> <nanoseconds>".
bool typeIntoAnchor(QAbstractItemModel* table, QSize size, int typingDelayMs, const QStringList& keys)
{
    // Each row's values (every column, every role) as one text, read before
    // the keys.
    const QList<int> roles = table->roleNames().keys();
    QStringList texts;
    texts.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < table->columnCount(); ++column) {
            for (const int role : roles)
                values << table->index(row, column).data(role).toString();
        }
        texts << values.join(QLatin1Char('\n'));
    }
    QStringListModel rows(texts);
    QSortFilterProxyModel filter;
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter.setSourceModel(&rows);
    filter.sort(0);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("filter"), &filter);
    engine.rootContext()->setContextProperty(QStringLiteral("typingDelayMs"), typingDelayMs);
    QQmlComponent component(&engine);
    component.setData(AnchorWindow, QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (!window) {
        std::fprintf(stderr, "probe: the anchor's window was not made: %s\n", qPrintable(component.errorString()));
        return false;
    }
    window->resize(size);
    auto* field = window->property("field").value<QQuickItem*>();
    auto* grid = window->property("grid").value<QQuickItem*>();
    // Shown, activated and the input focused, as the box was.
    if (startupbench::waitForFirstFrame([window] { return window; }, [](QQuickWindow*) { return true; }) < 0
        || !clickInto(window, field)) {
        std::fprintf(stderr, "probe: the anchor's input did not take the focus\n");
        return false;
    }
    pauseBeforeKeys();
    return timeTexts(
        "anchor", window, keys,
        [window, field, grid, &filter](const QString& text) {
            return field->property("text").toString() == text && window->property("applied").toString() == text
                && gridShows(grid, &filter);
        },
        [window, field, grid, &filter] {
            return searchState(field, window->property("applied").toString(), grid, &filter);
        });
}

/// Types each text into the search box; prints the times.
bool typeKeys(const QStringList& keys)
{
    QQuickWindow* window = mainWindow();
    auto* search = window->findChild<QQuickItem*>(QStringLiteral("search"));
    if (!search || search->childItems().isEmpty())
        return false;
    QQuickItem* field = search->childItems().constFirst();
    auto* proxy = search->property("proxy").value<QAbstractItemModel*>();
    auto* table = search->property("model").value<QAbstractItemModel*>();
    // The box's typing delay: its timer's interval.
    QObject* delay = nullptr;
    for (QObject* child : search->children()) {
        if (child->inherits("QQmlTimer"))
            delay = child;
    }
    QQuickItem* grid = search;
    while (grid && !grid->inherits("QQuickGridView"))
        grid = grid->parentItem();
    if (!proxy || !table || !delay || !grid) {
        std::fprintf(stderr, "probe: the search box, its delay or its grid was not found\n");
        return false;
    }
    const int typingDelayMs = delay->property("interval").toInt();
    std::printf("typing-delay-ms %d\n", typingDelayMs);
    if (!clickInto(window, field))
        return false;
    pauseBeforeKeys();
    const bool typed = timeTexts(
        "key", window, keys,
        [field, proxy, grid](const QString& text) {
            return field->property("text").toString() == text && proxy->property("search").toString() == text
                && gridShows(grid, proxy);
        },
        [field, proxy, grid] { return searchState(field, proxy->property("search").toString(), grid, proxy); });
    if (!typed)
        return false;
    const qint64 asked = startupbench::monotonicNs();
    const qint64 at = startupbench::waitForFirstFrame(mainWindow, [](QQuickWindow*) { return true; });
    if (at < 0)
        return false;
    std::printf("idle %lld\n", static_cast<long long>(at - asked));
    return typeIntoAnchor(table, window->size(), typingDelayMs, keys);
}

/// The items of the window's visual tree below `item`.
void collectItems(QQuickItem* item, QList<QQuickItem*>& items)
{
    for (QQuickItem* child : item->childItems()) {
        items << child;
        collectItems(child, items);
    }
}

/// Whether the window's visible items hold one of the kind `type` for which `shown` holds.
bool anyItem(QQuickWindow* window, const char* type, const std::function<bool(QQuickItem*)>& shown)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    return std::any_of(items.begin(), items.end(), [&](QQuickItem* item) {
        return item->inherits(type) && item->isVisible() && shown(item);
    });
}

/// The item of the window's visual tree named `name`.
QQuickItem* namedItem(QQuickWindow* window, const QString& name)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](QQuickItem* item) { return item->objectName() == name; });
    return found == items.end() ? nullptr : *found;
}

/// The visible 3D view of the window whose scene holds `points` points or
/// more; null when there is none.
QQuickItem* cloudView(QQuickWindow* window, int points)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    for (QQuickItem* item : std::as_const(items)) {
        auto* model = item->property("model").value<QObject*>();
        if (item->inherits("korv::FramebufferObjectItem") && item->isVisible() && model
            && model->property("visiblePointCount").toInt() >= points)
            return item;
    }
    return nullptr;
}

/// The first frame of a window that shows the whole picture of a 3D view
/// whose scene holds `points` points. The view is looked for as each frame
/// starts on the GUI thread, which then waits while the frame synchronises
/// (the view takes its scene then); whether the picture that frame showed
/// was whole is read as the next frame synchronises, the GUI thread waiting
/// again (the view cannot go meanwhile), and the frame is then known by the
/// moment it was swapped.
class WholeCloudFrame
{
public:
    WholeCloudFrame(QQuickWindow* window, int points, const veldrabench::Heartbeat& heartbeat)
    {
        m_connections << QObject::connect(window, &QQuickWindow::afterAnimating, window, [this, window, points] {
            if (m_shownAt < 0)
                m_framed = cloudView(window, points);
        });
        m_connections << QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                if (m_shownAt >= 0)
                    return;
                if (m_swappedAt >= 0 && m_synced && m_synced->property("drawnWhole").toBool())
                    m_shownAt = m_swappedAt.load();
                else
                    m_synced = m_framed;
                m_swappedAt = -1;
            },
            Qt::DirectConnection);
        m_connections << QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this, &heartbeat] { m_swappedAt = heartbeat.elapsed(); },
            Qt::DirectConnection);
    }
    ~WholeCloudFrame()
    {
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    WholeCloudFrame(const WholeCloudFrame&) = delete;
    WholeCloudFrame& operator=(const WholeCloudFrame&) = delete;

    /// The heartbeat's time of that frame's swap; -1 until it is known.
    qint64 shownAt() const { return m_shownAt; }

private:
    QList<QMetaObject::Connection> m_connections;
    // Set on the GUI thread as a frame starts, read as it synchronises.
    QPointer<QQuickItem> m_framed;
    // The view the last frame synchronised and when it was swapped: the
    // render thread's.
    QPointer<QQuickItem> m_synced;
    std::atomic<qint64> m_swappedAt{-1};
    std::atomic<qint64> m_shownAt{-1};
};

/// The heartbeat's longest gap (ms) over `ActionWatchMs` from `action`, run
/// from the event loop as a click's handler is.
qint64 longestGapAfter(const std::function<void()>& action)
{
    veldrabench::Heartbeat heartbeat;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, action);
    QTimer::singleShot(ActionWatchMs, &loop, &QEventLoop::quit);
    loop.exec();
    return heartbeat.longest();
}

/// Opens the flight file with the heartbeat running; prints the times.
bool openFlight(const QString& file, int points)
{
    QQuickWindow* window = mainWindow();
    korv::IFlightManager* flights = korv::VeldraProvider::get()->flightManager();
    {
        veldrabench::Heartbeat idle;
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        std::printf("idle-gap %lld\n", static_cast<long long>(idle.longest()));
    }
    std::printf("rss-idle-kib %lld\n", static_cast<long long>(veldrabench::statusKiB("VmRSS:")));
    veldrabench::Heartbeat heartbeat;
    std::fprintf(stderr, "probe: open at %lld ns\n", static_cast<long long>(startupbench::monotonicNs()));
    QPointer<korv::Flight> opened;
    QObject::connect(flights, &korv::IFlightManager::flightOpened, window,
                     [&opened](korv::Flight* flight) { opened = flight; });
    QTimer::singleShot(0, flights, [flights, file] { flights->openFlightByFile(file); });
    std::map<std::string, std::function<bool()>> waits{
        {"log", [&] { return opened && opened->robot(); }},
        {"video", [&] {
             return anyItem(window, "korv::VideoFrameItem",
                            [](QQuickItem* item) { return !item->property("frameSize").toSize().isEmpty(); });
         }},
        {"3d", [window, points] { return cloudView(window, points) != nullptr; }},
    };
    std::map<std::string, qint64> shown;
    std::vector<std::string> framed;
    bool toVideo = false;
    WholeCloudFrame cloud(window, points, heartbeat);
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    QEventLoop loop;
    QTimer tail;
    tail.setSingleShot(true);
    tail.setInterval(OpenTailMs);
    QObject::connect(&tail, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(window, &QQuickWindow::afterAnimating, &loop, [&] {
        sinceFrame.restart();
        // The flight's view opens on its summary: on to its video page, as
        // the user's next click does.
        // The view is built over several frames: the click comes once its
        // loader shows it.
        if (!toVideo) {
            QQuickItem* page = namedItem(window, QStringLiteral("flightPage"));
            QQuickItem* view = page && page->parentItem() ? page->parentItem()->parentItem() : nullptr;
            QQuickItem* loader = view ? view->parentItem() : nullptr;
            if (loader && loader->property("item").value<QQuickItem*>() == view)
                toVideo = QMetaObject::invokeMethod(view, "showVideo");
        }
        // The whole cloud is seen by the frames themselves.
        for (const auto& [name, holds] : waits) {
            if (name != "3d" && !shown.count(name) && std::find(framed.begin(), framed.end(), name) == framed.end()
                && holds())
                framed.push_back(name);
        }
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            for (const std::string& name : framed) {
                shown.emplace(name, heartbeat.elapsed());
                std::fprintf(stderr, "probe: %s shown at %lld ms\n", name.c_str(),
                             static_cast<long long>(heartbeat.elapsed()));
            }
            framed.clear();
            if (cloud.shownAt() >= 0 && shown.emplace("3d", cloud.shownAt()).second)
                std::fprintf(stderr, "probe: 3d shown whole at %lld ms\n", static_cast<long long>(cloud.shownAt()));
            // A large cloud fills in over the frames after its first: the
            // heartbeat goes on a while longer.
            if (shown.size() == waits.size() && !tail.isActive())
                tail.start();
        },
        Qt::QueuedConnection);
    // A frame is asked for only when something waited for holds and the
    // program made none for a while.
    QTimer nudge;
    QObject::connect(&nudge, &QTimer::timeout, window, [&] {
        if (sinceFrame.elapsed() < NudgeMs)
            return;
        for (const auto& [name, holds] : waits) {
            if (!shown.count(name) && holds()) {
                window->update();
                return;
            }
        }
    });
    nudge.start(NudgeMs);
    QTimer::singleShot(180000, &loop, [&] {
        for (const auto& [name, holds] : waits) {
            if (!shown.count(name))
                std::fprintf(stderr, "probe: %s not shown (%s)\n", name.c_str(), holds() ? "ready" : "not ready");
        }
        QList<QQuickItem*> items;
        collectItems(window->contentItem(), items);
        for (QQuickItem* item : items) {
            if (item->inherits("korv::VideoFrameItem") || item->inherits("korv::FramebufferObjectItem")) {
                auto* model = item->property("model").value<QObject*>();
                std::fprintf(stderr, "probe: %s visible %d frame %dx%d points %d\n", item->metaObject()->className(),
                             int(item->isVisible()), item->property("frameSize").toSize().width(),
                             item->property("frameSize").toSize().height(),
                             model ? model->property("visiblePointCount").toInt() : -1);
            }
        }
        std::fprintf(stderr, "probe: video page %s\n", toVideo ? "asked" : "not found");
        loop.quit();
    });
    loop.exec();
    // The loop ends 5 s after the last of the frames: the longest gap so far is the open's.
    const qint64 longest = heartbeat.longest();
    for (const auto& [name, at] : shown)
        std::printf("%s %lld\n", name.c_str(), static_cast<long long>(at));
    for (const auto& [at, gap] : heartbeat.longGaps())
        std::printf("gap %lld %lld\n", static_cast<long long>(at), static_cast<long long>(gap));
    std::printf("open-gap %lld\n", static_cast<long long>(longest));
    if (shown.size() != waits.size())
        return false;

    QObject* video = nullptr;
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    for (QQuickItem* item : std::as_const(items)) {
        if (item->inherits("korv::VideoFrameItem") && item->isVisible())
            video = item->property("model").value<QObject*>();
    }
    if (!video) {
        std::fprintf(stderr, "probe: no video to seek in\n");
        return false;
    }
    const double middle = video->property("duration").toDouble() / 2;
    const qint64 seekGap = longestGapAfter(
        [video, middle] { QMetaObject::invokeMethod(video, "seek", Q_ARG(double, middle)); });
    std::fprintf(stderr, "probe: sought to %.1f s of %.1f s\n", video->property("timePosition").toDouble(),
                 video->property("duration").toDouble());
    std::printf("seek-gap %lld\n", static_cast<long long>(seekGap));
    const qint64 playGap = longestGapAfter([video] { video->setProperty("state", 1); });
    std::fprintf(stderr, "probe: played to %.1f s\n", video->property("timePosition").toDouble());
    std::printf("play-gap %lld\n", static_cast<long long>(playGap));
    std::printf("peak-kib %lld\n", static_cast<long long>(veldrabench::statusKiB("VmHWM:")));
    std::printf("rss-playing-kib %lld\n", static_cast<long long>(veldrabench::statusKiB("VmRSS:")));
    video->setProperty("state", 0);
    const qint64 closeGap = longestGapAfter([flights] {
        std::fprintf(stderr, "probe: close at %lld ns\n", static_cast<long long>(startupbench::monotonicNs()));
        flights->closeAll();
    });
    std::printf("close-gap %lld\n", static_cast<long long>(closeGap));
    if (!flights->openFlights().isEmpty()) {
        std::fprintf(stderr, "probe: the flight did not close\n");
        return false;
    }
    return true;
}

bool libraryShown(QQuickWindow* window, int flights)
{
    if (!window || !window->isExposed())
        return false;
    auto* search = window->findChild<QQuickItem*>(QStringLiteral("search"));
    if (!search || !search->isVisible())
        return false;
    // The search box sits in the grid's header; the grid holds the tiles.
    for (QQuickItem* item = search; item; item = item->parentItem()) {
        if (item->inherits("QQuickGridView"))
            return flights == 0 || item->property("count").toInt() > 0;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("libraries-at-main %d\n", startupbench::mappedLibraries());
    // As the program's main: before any thread starts.
    korv::ProcessHeap::setUp();
    const int flights = qEnvironmentVariableIntValue("LUMERISDESK_PROBE_FLIGHTS");
    lumerisdesk::RunOptions options;
    options.eventLoop = [flights](QApplication&) {
        bool renderThread = false;
        const qint64 at = startupbench::waitForFirstFrame(
            mainWindow, [flights](QQuickWindow* window) { return libraryShown(window, flights); }, &renderThread);
        if (at < 0)
            return 1;
        std::printf("first-frame %lld\n", static_cast<long long>(at));
        std::printf("render-thread %d\n", int(renderThread));
        const qint64 input = waitForInput();
        if (input < 0)
            return 1;
        std::printf("input %lld\n", static_cast<long long>(input));
        const QString keys = qEnvironmentVariable("LUMERISDESK_PROBE_KEYS");
        const bool typed = keys.isEmpty() || typeKeys(keys.split(QLatin1Char(',')));
        const QString open = qEnvironmentVariable("LUMERISDESK_PROBE_OPEN");
        const bool openedAll =
            open.isEmpty() || openFlight(open, qEnvironmentVariableIntValue("LUMERISDESK_PROBE_POINTS"));
        std::fflush(stdout);
        return typed && openedAll ? 0 : 1;
    };
    return lumerisdesk::run(argc, argv, options);
}
