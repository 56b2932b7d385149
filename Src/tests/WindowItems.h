#pragma once
// Finding the items of the program's window and clicking them where they
// are drawn, as a user's mouse does.

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace desktest {

namespace detail {

inline void collectOnce(QObject* object, QList<QObject*>& found, QSet<QObject*>& seen)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    found << object;
    for (QObject* child : object->children())
        collectOnce(child, found, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            collectOnce(child, found, seen);
    }
}

} // namespace detail

/// Every object under `root`, through both the object and the item trees,
/// each once. A flight's view holds thousands of objects, and the tests look
/// through it between turns of the window's own event loop: the walk takes
/// time in proportion to the objects, not to their square.
inline void collect(QObject* root, QList<QObject*>& found)
{
    QSet<QObject*> seen(found.cbegin(), found.cend());
    detail::collectOnce(root, found, seen);
}

/// The first object under `root` that `match` accepts, or null.
inline QObject* findUnder(QObject* root, const std::function<bool(QObject*)>& match)
{
    QList<QObject*> all;
    collect(root, all);
    for (QObject* object : all) {
        if (match(object))
            return object;
    }
    return nullptr;
}

/// The first object in the window that `match` accepts, or null.
inline QObject* findWhere(QQuickWindow* window, const std::function<bool(QObject*)>& match)
{
    return findUnder(window ? window->contentItem() : nullptr, match);
}

/// The first object in the window with this object name, or null.
inline QObject* findNamed(QQuickWindow* window, const QString& name)
{
    return findWhere(window, [&name](QObject* object) { return object->objectName() == name; });
}

/// The loader of the opened flight's view in the application view, or null.
inline QObject* flightLoader(QQuickWindow* window, const QString& uid)
{
    return findUnder(findNamed(window, QStringLiteral("flightsLayer")), [&uid](QObject* object) {
        return object->property("flightId").toString() == uid && object->property("status").isValid();
    });
}

/// The visible, enabled item named `name` inside the delegate whose
/// `rowProperty` object has this `uuid`, or null.
inline QQuickItem* rowButton(QQuickWindow* window, const QString& name, const char* rowProperty, const QString& uuid)
{
    return qobject_cast<QQuickItem*>(findWhere(window, [&](QObject* object) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || item->objectName() != name || !item->isVisible() || !item->isEnabled())
            return false;
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
            auto* row = up->property(rowProperty).value<QObject*>();
            if (row)
                return row->property("uuid").toString() == uuid;
        }
        return false;
    }));
}

/// Clicks the middle of the item where the window draws it.
inline void clickItem(QQuickWindow* window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

/// Clicks the item named `name` in the window; false (a failure) when there is none.
inline bool clickNamed(QQuickWindow* window, const QString& name)
{
    auto* item = qobject_cast<QQuickItem*>(findNamed(window, name));
    if (!item) {
        ADD_FAILURE() << "nothing named " << qPrintable(name) << " in the window";
        return false;
    }
    clickItem(window, item);
    return true;
}

} // namespace desktest
