#pragma once

// Support shared by the QML test programs.
//
// - VELDRA_QUICK_TEST_MAIN(name, Setup) is QUICK_TEST_MAIN_WITH_SETUP with a
//   QApplication, as the program has (platform dialogs need one), whose
//   application font is the runner's test font (useTestFont). Every QML test
//   program uses it.
// - installQuickTestSupport(engine), called from a setup object's
//   qmlEngineAvailable, gives each test's engine:
//     `eventRecorder`: records what reaches EventsManager.logEvent
//       (`events`, a list of {name, value}; `count`; `clear()`; `last()`);
//     `screenshots`: `save(item, name)` grabs an item into
//       build/screenshots/<name>.png (returns the path, or "" on failure),
//       `folder` is that folder. A screenshot must be opaque and, in builds
//       that check screens (VELDRA_SCREEN_CHECKS), pass ScreenCheck in both
//       palettes; otherwise `save` throws, failing the test, with one line
//       per fault.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQuickTest>

class QQmlEngine;
class QQuickItem;

namespace veldra {

class EventRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit EventRecorder(QObject* parent = nullptr);

    QVariantList events() const;
    int count() const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE QVariantMap last() const;

signals:
    void changed();

private:
    QVariantList m_events;
};

class Screenshots : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    using QObject::QObject;

    QString folder() const;
    /// Grabs the item as the window shows it and writes <folder>/<name>.png.
    Q_INVOKABLE QString save(QQuickItem* item, const QString& name);
    /// What ScreenCheck finds on the item's screen, whatever the build.
    Q_INVOKABLE QStringList check(QQuickItem* item);
    /// Whether `save` also runs ScreenCheck.
    static bool checksScreens();
};

void installQuickTestSupport(QQmlEngine* engine);

/// Loads the font file that the environment variable VELDRA_TEST_FONT names
/// (the QML test runner, VeldraQuickTest.sh, sets it) and makes its family
/// the application font, at the platform's default size. Does nothing when
/// the variable is unset; false, with a message, when the file holds no
/// font or not the family VELDRA_TEST_FONT_FAMILY names.
bool useTestFont();

} // namespace veldra

#define VELDRA_QUICK_TEST_MAIN(name, QuickTestSetupClass)                                           \
    int main(int argc, char** argv)                                                                 \
    {                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        QApplication application(argc, argv);                                                       \
        if (!veldra::useTestFont())                                                                 \
            return 1;                                                                               \
        QuickTestSetupClass setup;                                                                  \
        return quick_test_main_with_setup(argc, argv, #name, QUICK_TEST_SOURCE_DIR, &setup);        \
    }
