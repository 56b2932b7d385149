// The program's own body (the same libraries as lumerisdesk, loaded before
// main the same way) that reports the moment the main window has drawn its
// first frame with the flight library on it, then shuts down in order.
//
// Started by lumerisdesk_startup_bench on a prepared HOME; the environment
// says what to wait for: LUMERISDESK_PROBE_FLIGHTS, the number of stored
// flights (0: the home page drawn empty). Prints one line
// "first-frame <CLOCK_MONOTONIC nanoseconds>" on standard output.
// LUMERISDESK_PROBE_KEYS, when set, is a comma-separated list of texts then
// typed one after the other into the home page's search box: for each, the
// line "key <text> <nanoseconds>" gives the time from the text's change to
// the swap of the first frame that shows its search applied (the box's
// debounce included); then "idle <nanoseconds>" gives an update of the idle
// window to its frame, and "anchor <nanoseconds>" the first of the same texts
// searched by a fresh QSortFilterProxyModel over the same flight table (every
// column, any letter case, sorted on column 0), for comparison.
#include "lumerisdesk/Program.h"

#include "FirstFrame.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <cstdio>

namespace {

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

/// Types each text into the search box; prints the times.
bool typeKeys(const QStringList& keys)
{
    QQuickWindow* window = mainWindow();
    auto* search = window->findChild<QQuickItem*>(QStringLiteral("search"));
    if (!search || search->childItems().isEmpty())
        return false;
    QQuickItem* field = search->childItems().constFirst();
    auto* proxy = search->property("proxy").value<QObject*>();
    if (!proxy)
        return false;
    for (const QString& key : keys) {
        const qint64 typed = startupbench::monotonicNs();
        field->setProperty("text", key);
        const qint64 at = startupbench::waitForFirstFrame(
            mainWindow, [proxy, key](QQuickWindow*) { return proxy->property("search").toString() == key; });
        if (at < 0)
            return false;
        std::printf("key %s %lld\n", qPrintable(key), static_cast<long long>(at - typed));
    }
    const qint64 asked = startupbench::monotonicNs();
    const qint64 at = startupbench::waitForFirstFrame(mainWindow, [](QQuickWindow*) { return true; });
    std::printf("idle %lld\n", static_cast<long long>(at - asked));
    auto* table = search->property("model").value<QAbstractItemModel*>();
    if (!table)
        return false;
    QSortFilterProxyModel anchor;
    anchor.setFilterKeyColumn(-1);
    anchor.setFilterCaseSensitivity(Qt::CaseInsensitive);
    anchor.setSourceModel(table);
    anchor.sort(0);
    const qint64 started = startupbench::monotonicNs();
    anchor.setFilterFixedString(keys.constFirst());
    const qint64 filtered = startupbench::monotonicNs();
    if (anchor.rowCount() == 0)
        return false;
    std::printf("anchor %lld\n", static_cast<long long>(filtered - started));
    return at >= 0;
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
    const int flights = qEnvironmentVariableIntValue("LUMERISDESK_PROBE_FLIGHTS");
    lumerisdesk::RunOptions options;
    options.eventLoop = [flights](QApplication&) {
        const qint64 at = startupbench::waitForFirstFrame(
            mainWindow, [flights](QQuickWindow* window) { return libraryShown(window, flights); });
        if (at < 0)
            return 1;
        std::printf("first-frame %lld\n", static_cast<long long>(at));
        const QString keys = qEnvironmentVariable("LUMERISDESK_PROBE_KEYS");
        const bool typed = keys.isEmpty() || typeKeys(keys.split(QLatin1Char(',')));
        std::fflush(stdout);
        return typed ? 0 : 1;
    };
    return lumerisdesk::run(argc, argv, options);
}
