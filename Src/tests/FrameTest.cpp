// The program's own frame used with the mouse, at the smallest window and at
// a common one: two flights opened from the Inspections page, switched by
// their tabs, one closed by its "×", the Settings page opened over a flight
// and closed again. Every click lands where the window draws the item, so
// whatever lies above it takes the click as it would take a user's.
#include "../../gui/lumeris/tests/OpenableFlights.h"
#include "ProgramRun.h"
#include "WindowItems.h"

#include <veldraquicktest/ScreenCheck.h>
#include <videofixtures/VideoFixture.h>

#include <core/ICoreNotifier.h>
#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <mission/Flight.h>
#include <mission/FlightDatabase.h>
#include <mission/FlightDescriptor.h>
#include <tasks/Tasks.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

using desktest::clickItem;
using desktest::clickNamed;
using desktest::findNamed;
using desktest::findUnder;
using desktest::findWhere;
using desktest::flightLoader;
using desktest::LumerisdeskRun;
using desktest::rowButton;
using desktest::spinUntil;
using desktest::windowNamed;

namespace {

constexpr int Wait = 60000;

/// Holds back the objects the window's engine makes over several turns of
/// the event loop (an asynchronous Loader's item), in place of the window's
/// own controller, which makes them between frames: the test makes them a
/// step at a time where it chooses, then lets them be made as they come.
class HeldIncubation : public QQmlIncubationController
{
public:
    explicit HeldIncubation(QQuickWindow* window)
        : m_engine(qmlEngine(window)), m_windowOwn(window->incubationController())
    {
        if (m_engine)
            m_engine->setIncubationController(this);
    }
    ~HeldIncubation() override
    {
        while (incubatingObjectCount() > 0)
            incubateFor(50);
        if (m_engine && m_engine->incubationController() == this)
            m_engine->setIncubationController(m_windowOwn);
    }
    HeldIncubation(const HeldIncubation&) = delete;
    HeldIncubation& operator=(const HeldIncubation&) = delete;

    /// Makes the objects one small step at a time until `done` answers true;
    /// while nothing is held, waits for more (a component still being read)
    /// as long as `coming` answers true. False when nothing more came.
    bool stepUntil(const std::function<bool()>& done, const std::function<bool()>& coming)
    {
        std::atomic<bool> goOn{false};
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (incubatingObjectCount() > 0)
                incubateWhile(&goOn);
            else if (coming() && clock.elapsed() < Wait)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            else
                return false;
        }
        return true;
    }
    /// From now on, makes whatever is held or comes, a turn of the event
    /// loop after it comes.
    void release()
    {
        m_released = true;
        incubatingObjectCountChanged(incubatingObjectCount());
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (m_released && count > 0 && !m_scheduled) {
            m_scheduled = true;
            QTimer::singleShot(0, [this, guard = std::weak_ptr<bool>(m_alive)] {
                if (guard.expired())
                    return;
                m_scheduled = false;
                incubateFor(16);
                incubatingObjectCountChanged(incubatingObjectCount());
            });
        }
    }

private:
    QPointer<QQmlEngine> m_engine;
    QQmlIncubationController* m_windowOwn = nullptr;
    bool m_released = false;
    bool m_scheduled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class ProgramWindowRun : public LumerisdeskRun
{
protected:
    /// Saves the window as build/screenshots/<prefix>-<step>.png.
    void screenshot(const QString& prefix, const char* step)
    {
        QDir().mkpath(QStringLiteral(VELDRA_SCREENSHOTS_DIR));
        const QString path = QDir(QStringLiteral(VELDRA_SCREENSHOTS_DIR))
                                 .filePath(QStringLiteral("%1-%2.png").arg(prefix, QLatin1String(step)));
        EXPECT_TRUE(m_window->grabWindow().save(path)) << qPrintable(path);
    }

    /// Two openable flights in the library, each with a video that plays (an
    /// unreadable one is told over the window as a file left out); their uids.
    QStringList writeFlights()
    {
        QStringList uids;
        const QString database = dataPath(QStringLiteral("db/flights.sqlite"));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
        korv::FlightDatabase store(database);
        const QDir flights(homePath(QStringLiteral("flights")));
        EXPECT_TRUE(flights.mkpath(QStringLiteral(".")));
        korv::testing::writeOpenableFlights(flights, 2, &store, uids);
        for (int n = 0; n < uids.size(); ++n) {
            const QString video = korv::missionfixtures::generatedFlight(flights, n).videoFilesPaths().first();
            QString error;
            EXPECT_TRUE(QFile::remove(video) &&
                        korv::testing::VideoFixture::makeCounterVideo(video, 1, 10, 320, 180, &error))
                << qPrintable(video) << ": " << qPrintable(error);
        }
        return uids;
    }

    /// Waits for the main window, gives it `size` and logs in with a local
    /// account; false (with the failures added) when any step fails.
    bool showAndLogIn(const QSize& size, const std::function<void()>& beforeLogIn = {})
    {
        EXPECT_TRUE(spinUntil([] {
            QWindow* main = windowNamed(QStringLiteral("mainWindow"));
            return main && main->isVisible();
        }));
        m_window = qobject_cast<QQuickWindow*>(windowNamed(QStringLiteral("mainWindow")));
        if (!m_window)
            return false;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        // The splash is modal: the window takes clicks once it is gone.
        EXPECT_TRUE(spinUntil([] {
            QWindow* splash = windowNamed(QStringLiteral("splash"));
            return !splash || !splash->isVisible();
        }, Wait));
        m_window->showNormal();
        m_window->resize(size);
        EXPECT_TRUE(spinUntil([&] { return m_window->size() == size && m_window->contentItem()->size() == size; }, Wait))
            << "the window is " << m_window->width() << " x " << m_window->height();

        // A local account: a name and the login button.
        QObject* email = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (email = findNamed(m_window, QStringLiteral("email"))); }, Wait));
        if (!email)
            return false;
        email->setProperty("text", QStringLiteral("Ada"));
        if (beforeLogIn)
            beforeLogIn();
        if (!clickNamed(m_window, QStringLiteral("loginButton")))
            return false;
        EXPECT_TRUE(spinUntil([&] { return findNamed(m_window, QStringLiteral("applicationView")); }, Wait));
        // The window takes the keyboard itself (no window manager runs here),
        // so the focus moves as the user clicks.
        spinUntil([&] {
            if (!m_window->isActive())
                m_window->requestActivate();
            return m_window->isActive();
        }, 10000);
        return true;
    }

    /// The colour the window draws most often inside the item: its
    /// background, whatever text or icons lie on it.
    QColor drawnBackground(const QImage& grab, const QQuickItem* item) const
    {
        const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                               .toAlignedRect()
                               .adjusted(2, 2, -2, -2)
                               .intersected(grab.rect());
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[grab.pixel(x, y)];
        }
        QRgb most = 0;
        int mostCount = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > mostCount) {
                most = it.key();
                mostCount = it.value();
            }
        }
        return QColor::fromRgb(most);
    }

    /// The view of the opened flight, or null.
    QQuickItem* flightView(const QString& uid) const
    {
        QObject* loader = flightLoader(m_window, uid);
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }

    QQuickItem* tabOf(const QString& uid) const
    {
        QQuickItem* view = flightView(uid);
        return view ? view->property("tab").value<QQuickItem*>() : nullptr;
    }

    QQuickItem* topPages() const { return qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("topPages"))); }

    /// The flight's view is the one on screen: the flights layer is shown,
    /// nothing lies over it, its view is the current one and its tab is checked.
    bool shown(const QString& uid) const
    {
        QQuickItem* view = flightView(uid);
        QQuickItem* tab = tabOf(uid);
        QObject* layers = findNamed(m_window, QStringLiteral("stacklayout"));
        QQuickItem* top = topPages();
        return view && tab && layers && top && layers->property("currentIndex").toInt() == 0 &&
               !top->isVisible() && view->property("current").toBool() && view->isVisible() &&
               tab->property("checked").toBool();
    }

    /// Opens the flight from its row on the Inspections page and waits until it is shown.
    void openFromInspections(const QString& uid)
    {
        // One click shows the page, whether a flight or another page was shown.
        QObject* tab = findNamed(m_window, QStringLiteral("inspectionTab"));
        ASSERT_TRUE(tab);
        ASSERT_TRUE(clickNamed(m_window, QStringLiteral("inspectionTab")));
        ASSERT_TRUE(tab->property("checked").toBool()) << "the Inspections tab does not show its page";
        QQuickItem* row = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (row = rowButton(m_window, QStringLiteral("thumbnail"), "flightDesc", uid)); },
                              Wait))
            << "the Inspections page shows no row for the flight";
        clickItem(m_window, row);
        EXPECT_TRUE(spinUntil([&] { return shown(uid); }, Wait)) << "the opened flight is not shown";
    }

    /// Clicks the flight's tab, or the named button in it.
    void clickTab(const QString& uid, const QString& button = QString())
    {
        QQuickItem* tab = tabOf(uid);
        ASSERT_TRUE(tab);
        QQuickItem* target = tab;
        if (!button.isEmpty())
            target = tab->findChild<QQuickItem*>(button);
        ASSERT_TRUE(target) << qPrintable(button);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        ASSERT_TRUE(QRectF(QPointF(0, 0), m_window->size()).contains(centre)) << "drawn outside the window";
        clickItem(m_window, target);
    }

    /// Whether the page stack over the content draws a background of its
    /// own: with its page made transparent, it shows one colour only.
    bool topPagesCoverTheContent()
    {
        QQuickItem* top = topPages();
        auto* page = top ? top->property("currentItem").value<QQuickItem*>() : nullptr;
        if (!page)
            return false;
        const qreal opacity = page->opacity();
        page->setOpacity(0);
        const QImage grab = m_window->grabWindow();
        page->setOpacity(opacity);
        // Inside the stack's rectangle, clear of the tab row above it.
        const QRect area = top->mapRectToScene(QRectF(0, 0, top->width(), top->height())).toRect().adjusted(10, 10, -10, -10);
        const QRgb first = grab.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                if (grab.pixel(x, y) != first)
                    return false;
            }
        }
        return true;
    }

    QQuickWindow* m_window = nullptr;
};

class ProgramFrame : public ProgramWindowRun, public ::testing::WithParamInterface<QSize>
{
protected:
    /// Saves the window as build/screenshots/frame-<width>x<height>-<step>.png.
    void screenshot(const char* step)
    {
        ProgramWindowRun::screenshot(QStringLiteral("frame-%1x%2").arg(GetParam().width()).arg(GetParam().height()), step);
    }
};

TEST_P(ProgramFrame, FlightTabsAndSettingsAnswerTheMouse)
{
    const QSize size = GetParam();
    const QStringList uids = writeFlights();
    ASSERT_EQ(uids.size(), 2);
    const QString first = uids.at(0);
    const QString second = uids.at(1);

    const int code = run({}, [&](QApplication&) -> int {
        if (!showAndLogIn(size))
            return 2;
        openFromInspections(first);
        screenshot("1-first-opened");
        openFromInspections(second);
        EXPECT_FALSE(shown(first));
        screenshot("2-second-opened");

        // The live notifications start below the tab row.
        QObject* notifications = findNamed(m_window, QStringLiteral("notificationsPopup"));
        auto* notificationList = notifications ? notifications->property("contentItem").value<QQuickItem*>() : nullptr;
        auto* tabRow = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("tabRow")));
        EXPECT_TRUE(notificationList && tabRow);
        if (notificationList && tabRow) {
            EXPECT_GE(notificationList->mapToScene(QPointF(0, 0)).y(), tabRow->mapToScene(QPointF(0, tabRow->height())).y())
                << "the live notifications cover the tabs";
        }

        // The tabs switch between the two.
        clickTab(first);
        EXPECT_TRUE(spinUntil([&] { return shown(first); }, Wait)) << "a click on the first tab does not show it";
        screenshot("3-first-tab-clicked");
        clickTab(second);
        EXPECT_TRUE(spinUntil([&] { return shown(second); }, Wait)) << "a click on the second tab does not show it";

        // Its "×" closes the second: the first is shown again.
        clickTab(second, QStringLiteral("flightViewClose"));
        EXPECT_TRUE(spinUntil([&] {
            return korv::VeldraProvider::get()->flightManager()->openFlights().size() == 1 && !flightView(second);
        }, Wait)) << "the tab's close button does not close the flight";
        EXPECT_TRUE(spinUntil([&] { return shown(first); }, Wait));
        screenshot("4-second-closed");

        // The Settings page covers the flight, and its tab brings the flight back.
        if (!clickNamed(m_window, QStringLiteral("settingsButton")))
            return 2;
        EXPECT_TRUE(spinUntil([&] { return topPages()->isVisible() && topPages()->property("depth").toInt() == 1; }, Wait));
        screenshot("5-settings");
        EXPECT_TRUE(topPagesCoverTheContent()) << "the flight shows through the Settings page";
        clickTab(first);
        EXPECT_TRUE(spinUntil([&] { return shown(first); }, Wait)) << "the flight's tab does not close the Settings page";
        screenshot("6-settings-closed");
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Focus changes are not traced unless asked for.
    EXPECT_EQ(findLine(logLines(), QStringLiteral("activeFocusItem")), -1);
}

// A flight given on the command line whose view is still being made when
// the user goes to the Import page: once made, its tab is in the tab row and
// the Import page stays, the same page, as the user left it; the tab shows
// the flight.
TEST_F(ProgramWindowRun, AFlightViewMadeAfterTheUserWentToAPageLeavesThePageShown)
{
    const QStringList uids = writeFlights();
    ASSERT_EQ(uids.size(), 2);
    const QString uid = uids.first();
    const QString file =
        korv::missionfixtures::generatedFlight(QDir(homePath(QStringLiteral("flights"))), 0).ekvoFilePath();

    const int code = run({file}, [&](QApplication&) -> int {
        std::unique_ptr<HeldIncubation> held;
        if (!showAndLogIn(QSize(1280, 800), [&] { held = std::make_unique<HeldIncubation>(m_window); }))
            return 2;
        QObject* loader = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (loader = flightLoader(m_window, uid)); }, Wait))
            << "the flight given on the command line was not opened";
        if (!loader)
            return 2;
        EXPECT_EQ(loader->property("status").toInt(), 2) << "the flight's view is made already";

        if (!clickNamed(m_window, QStringLiteral("importTab")))
            return 2;
        QPointer<QQuickItem> page;
        EXPECT_TRUE(spinUntil([&] {
            auto* pages = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("pageslayout")));
            page = pages && pages->childItems().size() == 1 ? pages->childItems().first() : nullptr;
            return page && findUnder(page, [](QObject* o) { return o->objectName() == QLatin1String("tarvo2Connect"); });
        }, Wait)) << "the Import page does not show";
        QObject* layers = findNamed(m_window, QStringLiteral("stacklayout"));
        if (!page || !layers)
            return 2;

        held->release();
        EXPECT_TRUE(spinUntil([&] { return loader->property("status").toInt() == 1 && tabOf(uid); }, Wait))
            << "the flight's view and tab are not made";
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        screenshot(QStringLiteral("command-line-flight"), "1-import-page-kept");
        EXPECT_EQ(layers->property("currentIndex").toInt(), 1) << "the flight's view took the window";
        EXPECT_TRUE(page && page->isVisible()) << "the Import page is gone";
        QObject* importTab = findNamed(m_window, QStringLiteral("importTab"));
        EXPECT_TRUE(importTab && importTab->property("checked").toBool());

        clickTab(uid);
        EXPECT_TRUE(spinUntil([&] { return shown(uid); }, Wait)) << "the flight's tab does not show it";
        screenshot(QStringLiteral("command-line-flight"), "2-tab-clicked");
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// "Open" on the summary of a flight opened from the Inspections page, clicked
// while the flight's view is still being made (the summary drawn, the rest
// of the view not yet): the flight page shows.
TEST_F(ProgramWindowRun, OpenOnASummaryStillBeingMadeShowsTheFlightPage)
{
    const QStringList uids = writeFlights();
    ASSERT_EQ(uids.size(), 2);
    const QString uid = uids.first();

    const int code = run({}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1280, 800)))
            return 2;
        HeldIncubation held(m_window);
        if (!clickNamed(m_window, QStringLiteral("inspectionTab")))
            return 2;
        QQuickItem* row = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (row = rowButton(m_window, QStringLiteral("thumbnail"), "flightDesc", uid)); },
                              Wait));
        if (!row)
            return 2;
        clickItem(m_window, row);
        QObject* loader = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (loader = flightLoader(m_window, uid)); }, Wait)) << "the flight was not opened";
        if (!loader)
            return 2;

        // Its summary's "Open" is drawn where it lies: most of its area in
        // the button's own fill, as the user sees it before clicking.
        QQuickItem* open = nullptr;
        const bool early = held.stepUntil([&] {
            open = qobject_cast<QQuickItem*>(findUnder(loader, [](QObject* o) {
                return o->objectName() == QLatin1String("openFlight");
            }));
            const QObject* colors = open ? open->property("colors").value<QObject*>() : nullptr;
            if (!colors || !open->isVisible() || !open->isEnabled() || open->width() <= 0 || open->height() <= 0)
                return false;
            const QRgb fill = colors->property("button").value<QColor>().rgb();
            const QImage grab = m_window->grabWindow();
            const QRect area = open->mapRectToScene(QRectF(0, 0, open->width(), open->height())).toAlignedRect();
            if (area.isEmpty() || !grab.rect().contains(area))
                return false;
            int filled = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    filled += grab.pixel(x, y) == fill ? 1 : 0;
            }
            return filled * 2 > area.width() * area.height();
        }, [&] { return loader->property("status").toInt() == 2; });
        EXPECT_TRUE(early) << "the summary's Open shows only once the view is made";
        EXPECT_EQ(loader->property("status").toInt(), 2) << "the flight's view is made already";
        if (!early)
            return 2;
        screenshot(QStringLiteral("open-while-made"), "1-summary");
        clickItem(m_window, open);

        held.release();
        EXPECT_TRUE(spinUntil([&] { return loader->property("status").toInt() == 1; }, Wait));
        QQuickItem* view = flightView(uid);
        EXPECT_TRUE(view && spinUntil([&] { return view->property("state").toString() == QLatin1String("flight"); }, 10000))
            << "the click on Open was lost: the view shows its " << (view ? qPrintable(view->property("state").toString()) : "nothing");
        screenshot(QStringLiteral("open-while-made"), "2-after");
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// Logged out, the keyboard is back in the Name field: what the user types
// goes there, Tab goes on to the Login button itself and then back to the
// name, never to the window's own buttons.
TEST_F(ProgramWindowRun, AfterLoggingOutTheKeyboardIsInTheNameField)
{
    const auto describe = [](const QQuickItem* item) {
        return item ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()),
                                                      item->objectName())
                    : QStringLiteral("nothing");
    };
    const auto under = [](const QQuickItem* item, const QObject* ancestor) {
        for (const QQuickItem* it = item; it && ancestor; it = it->parentItem()) {
            if (it == ancestor)
                return true;
        }
        return false;
    };
    const int code = run({}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1280, 800)))
            return 2;
        // Logged in with the mouse the first time, with the keyboard (the
        // name typed, then Return) the second.
        for (int round = 0; round < 2; ++round) {
            if (!clickNamed(m_window, QStringLiteral("logout")))
                return 2;
            QQuickItem* email = nullptr;
            EXPECT_TRUE(spinUntil([&] {
                email = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("email")));
                return email && email->isVisible() && !findNamed(m_window, QStringLiteral("applicationView"));
            }, Wait)) << "logging out shows no login view";
            if (!email)
                return 2;
            EXPECT_TRUE(spinUntil([&] { return under(m_window->activeFocusItem(), email); }, 10000))
                << "round " << round << ": the keyboard is at " << qPrintable(describe(m_window->activeFocusItem()));
            // The button itself takes the keyboard (and shows it), then Tab
            // comes back to the name.
            QTest::keyClick(m_window, Qt::Key_Tab);
            const QQuickItem* focus = m_window->activeFocusItem();
            EXPECT_TRUE(under(focus, findNamed(m_window, QStringLiteral("loginButton")))
                        && focus->inherits("QQuickAbstractButton"))
                << "round " << round << ": Tab goes to " << qPrintable(describe(focus));
            QTest::keyClick(m_window, Qt::Key_Tab);
            EXPECT_TRUE(under(m_window->activeFocusItem(), email))
                << "round " << round << ": the second Tab goes to " << qPrintable(describe(m_window->activeFocusItem()));
            if (round == 1)
                break;
            clickItem(m_window, email);
            for (const char key : {'A', 'd', 'a'})
                QTest::keyClick(m_window, key);
            QTest::keyClick(m_window, Qt::Key_Return);
            EXPECT_TRUE(spinUntil([&] { return findNamed(m_window, QStringLiteral("applicationView")); }, Wait))
                << "Return in the name field does not log in";
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// What does not show at start is not made before the window draws: the
// drones' pop-ups are made when a drone first needs one, the what's-new note
// once the window has drawn, the notification history the first time it is
// opened.
TEST_F(ProgramWindowRun, PopUpsThatDoNotShowAtStartAreMadeWhenFirstNeeded)
{
    const auto made = [this](const char* type) {
        const QByteArray prefix = QByteArray(type) + "_QML";
        return findWhere(m_window, [&prefix](QObject* object) {
            return QByteArray(object->metaObject()->className()).startsWith(prefix);
        });
    };
    const int code = run({}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1600, 900)))
            return 2;
        EXPECT_EQ(made("IncompatibleRobotPopup"), nullptr);
        EXPECT_EQ(made("RobotNotUpToDatePopup"), nullptr);
        EXPECT_EQ(made("NotificationHistory"), nullptr);
        EXPECT_TRUE(spinUntil([&] { return made("WhatsNew"); }, Wait)) << "the what's-new note is never made";

        QObject* applicationView = findNamed(m_window, QStringLiteral("applicationView"));
        auto* veldramodel = applicationView ? applicationView->property("veldramodel").value<QObject*>() : nullptr;
        if (!veldramodel) {
            ADD_FAILURE() << "no model in the application view";
            return 2;
        }
        QMetaObject::invokeMethod(veldramodel, "incompatibleRobotDetected", Q_ARG(QString, QStringLiteral("192.0.2.7")));
        QObject* incompatible = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            incompatible = made("IncompatibleRobotPopup");
            return incompatible && incompatible->property("opened").toBool();
        }, Wait)) << "the first incompatible drone does not open its pop-up";
        if (incompatible)
            QMetaObject::invokeMethod(incompatible, "close");
        EXPECT_TRUE(spinUntil([&] { return incompatible && !incompatible->property("visible").toBool(); }, Wait));

        if (!clickNamed(m_window, QStringLiteral("historyButton")))
            return 2;
        QObject* history = findNamed(m_window, QStringLiteral("historyPopup"));
        EXPECT_TRUE(spinUntil([&] { return history && history->property("opened").toBool(); }, Wait));
        EXPECT_NE(made("NotificationHistory"), nullptr) << "the history opens without its list";
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// The program's controls draw in its palette: the window is made after the
// palette is chosen, and fields and the current flight tab draw in that
// palette's colours, not in the Quick Controls style's own (light) ones; the
// screen check finds nothing on the home page, an opened flight and the
// Settings page.
class ProgramPalette : public ProgramWindowRun, public ::testing::WithParamInterface<bool>
{
protected:
    /// The screen check (contrast, dimming, headings, overlaps, hovered,
    /// in both palettes) finds nothing on the screen `root` shows.
    void checkScreen(const char* screen, QQuickItem* root)
    {
        ASSERT_TRUE(root) << screen;
        const QStringList findings = veldra::ScreenCheck(root).run();
        EXPECT_TRUE(findings.isEmpty()) << screen << ":\n  " << qPrintable(findings.join(QStringLiteral("\n  ")));
    }
};

TEST_P(ProgramPalette, FieldsAndTheCurrentTabDrawInThePalette)
{
    const bool dark = GetParam();
    if (!dark) {
        QSettings stored(settingsFile(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("graphics/dark"), false);
    }
    const QStringList uids = writeFlights();
    ASSERT_FALSE(uids.isEmpty());
    const QString prefix = QStringLiteral("palette-%1").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // Dark draws below the middle lightness, light above it.
    const auto inPalette = [dark](const QColor& colour) { return dark == (colour.lightness() < 128); };

    const int code = run({}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1600, 900)))
            return 2;
        EXPECT_TRUE(inPalette(QGuiApplication::palette().color(QPalette::Window))) << "the palette was not chosen";
        auto* search = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("search")));
        EXPECT_TRUE(search && spinUntil([&] { return search->isVisible(); }, Wait)) << "the home page shows no search box";
        if (search) {
            const QColor drawn = drawnBackground(m_window->grabWindow(), search);
            EXPECT_TRUE(inPalette(drawn)) << "the search box draws " << qPrintable(drawn.name());
        }
        screenshot(prefix, "1-home");
        checkScreen("home", m_window->contentItem());

        openFromInspections(uids.first());
        QQuickItem* view = flightView(uids.first());
        QQuickItem* tab = tabOf(uids.first());
        // The flight's line at the window's bottom holds its drone id.
        auto* droneId = qobject_cast<QQuickItem*>(
            findUnder(view ? view->property("infoLine").value<QObject*>() : nullptr,
                      [](QObject* object) { return object->objectName() == QLatin1String("droneId"); }));
        EXPECT_TRUE(tab && droneId);
        if (!tab || !droneId)
            return 2;
        EXPECT_TRUE(spinUntil([&] { return droneId->isVisible(); }, Wait)) << "the flight shows no drone id";
        const QImage grab = m_window->grabWindow();
        const QColor field = drawnBackground(grab, droneId);
        EXPECT_TRUE(inPalette(field)) << "the drone id field draws " << qPrintable(field.name());
        const QColor current = drawnBackground(grab, tab);
        EXPECT_TRUE(inPalette(current)) << "the current flight tab draws " << qPrintable(current.name());
        screenshot(prefix, "2-flight-opened");
        checkScreen("the opened flight", m_window->contentItem());

        // The Settings page's "Browse" is a secondary button: it draws in the
        // palette's window text colour, with its label in the window colour
        // (light on the dark palette, dark on the light one).
        if (!clickNamed(m_window, QStringLiteral("settingsButton")))
            return 2;
        QQuickItem* browse = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            browse = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("browse")));
            return browse && browse->isVisible() && !topPages()->property("busy").toBool();
        }, Wait)) << "the Settings page shows no Browse button";
        if (browse) {
            const QColor button = drawnBackground(m_window->grabWindow(), browse);
            const QPalette palette = QGuiApplication::palette();
            EXPECT_EQ(button.name(), palette.color(QPalette::WindowText).name()) << "the Browse button";
            EXPECT_EQ(browse->property("textColor").value<QColor>().name(), palette.color(QPalette::Window).name());
        }
        screenshot(prefix, "3-settings");
        // The Settings page lies over the flight: it is checked as the screen.
        checkScreen("settings", topPages());
        return 0;
    });
    EXPECT_EQ(code, 0);
}

/// The program at 1280 x 800 over the sample (a flight with a map, an older
/// drone's two drives), on the dark or the light palette.
class ProgramSample : public ProgramWindowRun, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ProgramWindowRun::SetUp();
        if (!GetParam()) {
            QSettings stored(settingsFile(), QSettings::IniFormat);
            stored.setValue(QStringLiteral("graphics/dark"), false);
        }
        QProcess samplegen;
        samplegen.start(QStringLiteral(SAMPLEGEN_PROGRAM), {homePath(QStringLiteral("samples"))});
        ASSERT_TRUE(samplegen.waitForFinished(Wait) && samplegen.exitCode() == 0)
            << samplegen.readAllStandardError().constData();
    }

    QString sample(const QString& relative) const { return homePath(QStringLiteral("samples/") + relative); }
    QString flightFile() const { return sample(QStringLiteral("flight/flight-00000/flight.ekvo")); }
    QString prefix(const char* screen) const
    {
        return QStringLiteral("%1-%2").arg(QLatin1String(screen),
                                           GetParam() ? QStringLiteral("dark") : QStringLiteral("light"));
    }

    /// The item named `name` under `root`, or null.
    static QQuickItem* itemUnder(QObject* root, const QString& name)
    {
        return qobject_cast<QQuickItem*>(
            findUnder(root, [&name](QObject* object) { return object->objectName() == name; }));
    }

    static QRectF sceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    /// The view of the flight given on the command line, its page shown (its
    /// summary's "Open" clicked); null when it does not show.
    QQuickItem* openSampleFlight()
    {
        QString uid;
        EXPECT_TRUE(spinUntil([&] {
            const auto& opened = korv::VeldraProvider::get()->flightManager()->openFlights();
            if (opened.isEmpty())
                return false;
            uid = opened.firstKey();
            return true;
        }, Wait)) << "the sample flight was not opened";
        QQuickItem* view = nullptr;
        QQuickItem* open = nullptr;
        QQuickItem* tools = nullptr;
        QQuickItem* tab = nullptr;
        if (spinUntil([&] { return (tab = tabOf(uid)); }, Wait) && !shown(uid))
            clickItem(m_window, tab);
        EXPECT_TRUE(spinUntil([&] {
            view = flightView(uid);
            open = itemUnder(view, QStringLiteral("openFlight"));
            tools = itemUnder(view, QStringLiteral("viewerToolBar"));
            return (open && open->isVisible()) || (tools && tools->isVisible());
        }, Wait)) << "the flight shows neither its summary nor its page";
        if (!open && !tools)
            return nullptr;
        // Clicked where the window draws it: a view just made is laid out as
        // its first frame is drawn (a grab draws one), and only then does the
        // button lie where it is drawn.
        if (!(tools && tools->isVisible())) {
            m_window->grabWindow();
            clickItem(m_window, open);
            spinUntil([&] { return (tools = itemUnder(view, QStringLiteral("viewerToolBar"))) && tools->isVisible(); },
                      Wait);
        }
        EXPECT_TRUE(tools && tools->isVisible()) << "the flight shows no 3D tool bar";
        return tools && tools->isVisible() ? view : nullptr;
    }

    /// What `root` draws outside `within` (scene coordinates): each visible
    /// item's rectangle, clipped by the items that clip it.
    static QStringList drawnOutside(QQuickItem* root, const QRectF& within)
    {
        QStringList found;
        const std::function<void(QQuickItem*, const QRectF&)> walk = [&](QQuickItem* item, const QRectF& clip) {
            if (!item->isVisible() || item->opacity() == 0)
                return;
            const QRectF drawn = sceneRect(item).intersected(clip);
            if (drawn.width() > 0.5 && drawn.height() > 0.5 && !within.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                found << QStringLiteral("%1 \"%2\" at %3,%4 to %5,%6")
                             .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                             .arg(drawn.left())
                             .arg(drawn.top())
                             .arg(drawn.right())
                             .arg(drawn.bottom());
            const QRectF childClip = item->clip() ? drawn : clip;
            for (QQuickItem* child : item->childItems())
                walk(child, childClip);
        };
        walk(root, QRectF(-1e6, -1e6, 2e6, 2e6));
        return found;
    }

    /// How the item stands out from what lies behind it, from the drawn
    /// pixels: the strongest contrast between a pixel it draws and the same
    /// pixel with it hidden.
    double drawnContrast(QQuickItem* item)
    {
        const QImage shown = m_window->grabWindow();
        const qreal opacity = item->opacity();
        item->setOpacity(0);
        const QImage behind = m_window->grabWindow();
        item->setOpacity(opacity);
        const QRect area = sceneRect(item).toAlignedRect().intersected(shown.rect());
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                strongest = std::max(strongest, veldra::ScreenCheck::contrast(QColor(shown.pixel(x, y)),
                                                                               QColor(behind.pixel(x, y))));
        }
        return strongest;
    }

    /// The visible items named `name` under `root`.
    static QList<QQuickItem*> shownNamed(QObject* root, const QString& name)
    {
        QList<QQuickItem*> shown;
        QList<QObject*> all;
        desktest::collect(root, all);
        for (QObject* object : std::as_const(all)) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item && item->objectName() == name && item->isVisible())
                shown << item;
        }
        return shown;
    }

    /// The live notifications shown, each as drawn.
    QList<QQuickItem*> shownNotifications() const
    {
        return shownNamed(findNamed(m_window, QStringLiteral("notificationsPopup")), QStringLiteral("liveNotification"));
    }
};

// Failures told while a flight's 3D view shows, at 1280 x 800: the notices
// keep clear of the 3D view's tool bar, the video's bars and the tab row, so
// a click on the tool bar's settings button opens its panel; their texts,
// also once left alone, and those of the notification history read 4.5:1 on
// what the window draws behind them (the screen check, from the drawn
// pixels), on both palettes.
TEST_P(ProgramSample, FailuresKeepClearOfTheToolBarsAndReadWell)
{
    const QString prefix = this->prefix("notifications");
    const int code = run({flightFile()}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1280, 800)))
            return 2;
        QQuickItem* view = openSampleFlight();
        QQuickItem* tools = itemUnder(view, QStringLiteral("viewerToolBar"));
        QQuickItem* toolsSettings = tools ? itemUnder(tools, QStringLiteral("settingsButton")) : nullptr;
        if (!tools || !toolsSettings)
            return 2;

        korv::ICoreNotifier* notifier = korv::VeldraProvider::get()->notifier();
        notifier->notifyPointsOfInterestExportFinished(
            korv::Tasks::Failure, QStringLiteral("Could not save 1 of 5 pictures: /home/ada/exports/POI 5_1.jpg is a "
                                                 "character device, not a regular file"));
        notifier->notifyOpenFlightFailed(QStringLiteral("The flight file is not a flight"));
        // The newest shows; the other once it is acknowledged.
        EXPECT_TRUE(spinUntil([&] { return shownNotifications().size() == 1; }, Wait)) << "the failures are not shown";
        // Left alone for as long as their fading would take.
        spinUntil([&] {
            const QList<QQuickItem*> shown = shownNotifications();
            return std::all_of(shown.cbegin(), shown.cend(), [](QQuickItem* item) { return item->opacity() < 0.31; });
        }, 10000);
        screenshot(prefix, "1-failures");

        QList<QQuickItem*> bars{itemUnder(tools, QStringLiteral("bar"))};
        for (const char* name : {"tabHeader", "videoControlBar", "timeline", "drawerTabs"})
            bars << itemUnder(m_window->contentItem(), QString::fromLatin1(name));
        for (QQuickItem* notice : shownNotifications()) {
            EXPECT_TRUE(QRectF(QPointF(0, 0), m_window->size()).contains(sceneRect(notice))) << "drawn outside the window";
            for (QQuickItem* bar : std::as_const(bars)) {
                EXPECT_TRUE(bar) << "a bar of the flight's screen is not found";
                EXPECT_FALSE(bar && sceneRect(notice).intersects(sceneRect(bar)))
                    << "a notice lies over " << qPrintable(bar->objectName());
            }
        }
        const QList<QQuickItem*> notices = shownNotifications();
        if (!notices.isEmpty()) {
            const QStringList findings = veldra::ScreenCheck(notices.first()->parentItem()).run();
            EXPECT_TRUE(findings.isEmpty()) << "the notices:\n  " << qPrintable(findings.join(QStringLiteral("\n  ")));
        }

        // The tool bar takes its own clicks.
        clickItem(m_window, toolsSettings);
        EXPECT_TRUE(spinUntil([&] { return tools->property("showPanel").toBool(); }, 5000))
            << "a click on the 3D tool bar's settings button did not open its panel";
        screenshot(prefix, "2-tool-bar-clicked");
        clickItem(m_window, toolsSettings);

        // The history lists them in the same colours.
        if (!clickNamed(m_window, QStringLiteral("historyButton")))
            return 2;
        auto* history = findNamed(m_window, QStringLiteral("historyPopup"));
        EXPECT_TRUE(history && spinUntil([&] { return history->property("opened").toBool(); }, Wait));
        if (!history)
            return 2;
        screenshot(prefix, "3-history");
        const QStringList historyFindings =
            veldra::ScreenCheck(history->property("contentItem").value<QQuickItem*>()).run();
        EXPECT_TRUE(historyFindings.isEmpty())
            << "the history:\n  " << qPrintable(historyFindings.join(QStringLiteral("\n  ")));
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// A notification coming and going while the flight's video plays: the page's
// controls (the 3D tool bar's settings button, the video bar's report button)
// and the 3D view stay where they were, so a click aimed at one as a notice
// comes or goes lands on it; the 3D view (the same scene, not made anew) and
// the video go on, its position never going back.
TEST_P(ProgramSample, ANotificationComingAndGoingMovesNoControlAndLeavesThe3DViewAndVideoGoingOn)
{
    const QString prefix = this->prefix("notification-room");
    const int code = run({flightFile()}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1280, 800)))
            return 2;
        QQuickItem* view = openSampleFlight();
        const QPointer<QQuickItem> scene = itemUnder(view, QStringLiteral("scene"));
        QQuickItem* room = itemUnder(m_window->contentItem(), QStringLiteral("notificationRoom"));
        auto* flight = view ? view->property("flight").value<QObject*>() : nullptr;
        QObject* video = flight ? flight->property("video").value<QObject*>() : nullptr;
        EXPECT_TRUE(scene && room && video);
        if (!scene || !room || !video)
            return 2;
        QQuickItem* tools = itemUnder(view, QStringLiteral("viewerToolBar"));
        QList<QQuickItem*> controls{scene.data(), tools ? itemUnder(tools, QStringLiteral("settingsButton")) : nullptr,
                                    itemUnder(view, QStringLiteral("reportButton"))};
        EXPECT_FALSE(controls.contains(nullptr)) << "a control of the flight's page is not found";
        if (controls.contains(nullptr))
            return 2;
        QList<QRectF> where;
        for (QQuickItem* control : std::as_const(controls))
            where << sceneRect(control);
        // Each control where it was at first, or what moved.
        const auto stayed = [&](const char* when) {
            for (qsizetype i = 0; i < controls.size(); ++i) {
                const QRectF now = sceneRect(controls.at(i));
                EXPECT_EQ(now, where.at(i)) << qPrintable(controls.at(i)->objectName()) << " moved " << when << " from "
                                            << where.at(i).y() << ".." << where.at(i).bottom() << " to " << now.y()
                                            << ".." << now.bottom();
            }
        };
        double last = 0;
        bool wentBack = false;
        // The position, noted each time it is read: false once it went back.
        const auto goesOn = [&] {
            const double now = video->property("timePosition").toDouble();
            wentBack = wentBack || now < last;
            const bool further = now > last;
            last = now;
            return further;
        };
        video->setProperty("state", 1);
        EXPECT_TRUE(spinUntil(goesOn, Wait)) << "the video does not play";

        korv::VeldraProvider::get()->notifier()->notifyOpenFlightFailed(QStringLiteral("The flight file is not a flight"));
        EXPECT_TRUE(spinUntil([&] { goesOn(); return !shownNotifications().isEmpty(); }, Wait))
            << "the notification is not shown";
        spinUntil([] { return false; }, 500);
        screenshot(prefix, "1-notification");
        stayed("as the notification came");
        for (QQuickItem* notice : shownNotifications())
            EXPECT_TRUE(sceneRect(room).contains(sceneRect(notice))) << "the notice lies outside its room";
        EXPECT_TRUE(spinUntil(goesOn, Wait)) << "the video stopped as the notification came";

        // Its tick takes it away.
        const QList<QQuickItem*> notices = shownNotifications();
        auto* tick = notices.isEmpty() ? nullptr : qobject_cast<QQuickItem*>(findUnder(notices.first(), [](QObject* o) {
            return o->objectName() == QLatin1String("ackButton");
        }));
        EXPECT_TRUE(tick) << "the notice has no tick";
        if (!tick)
            return 2;
        clickItem(m_window, tick);
        EXPECT_TRUE(spinUntil([&] { goesOn(); return shownNotifications().isEmpty(); }, Wait))
            << "the notification does not go";
        spinUntil([] { return false; }, 500);
        screenshot(prefix, "2-gone");
        stayed("as the notification went");
        EXPECT_TRUE(spinUntil(goesOn, Wait)) << "the video stopped as the notification went";

        EXPECT_FALSE(wentBack) << "the video started again";
        EXPECT_EQ(video->property("state").toInt(), 1);
        EXPECT_EQ(itemUnder(view, QStringLiteral("scene")), scene.data()) << "the 3D view was made anew";
        EXPECT_EQ(flightView(korv::VeldraProvider::get()->flightManager()->openFlights().firstKey()), view);
        return 0;
    });
    EXPECT_EQ(code, 0);
}

// In a window of 1280 x 800: the map tree's fold arrows stand out 3:1 from
// the panel they lie on (from the drawn pixels); the Import page and the
// older drone's list, its two flights ticked, lie inside the window whole,
// the actions on the ticked flights included, a row's status lies clear of
// its buttons, and nothing drawn meets another text or control or reads
// badly (the screen check).
TEST_P(ProgramSample, ImportPagesAndMapTreeFitAWindowOf1280x800)
{
    const QString prefix = this->prefix("import-1280x800");
    const int code = run({flightFile()}, [&](QApplication&) -> int {
        if (!showAndLogIn(QSize(1280, 800)))
            return 2;
        const QRectF window(QPointF(0, 0), m_window->size());
        // The sample flight is shown first, whole: it takes the window when
        // its view is made.
        if (!openSampleFlight())
            return 2;

        // The navigation bar as it is from Home: expanded.
        QObject* bar = findNamed(m_window, QStringLiteral("leftBar"));
        bar = bar ? bar->property("item").value<QObject*>() : nullptr;
        if (bar && bar->property("collapsed").toBool() && !clickNamed(m_window, QStringLiteral("hamburger")))
            return 2;
        EXPECT_TRUE(bar && spinUntil([&] { return !bar->property("collapsed").toBool(); }, Wait));
        if (!clickNamed(m_window, QStringLiteral("importTab")))
            return 2;
        // The page the tab made, once the page shown before it is gone.
        QQuickItem* older = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            auto* pages = qobject_cast<QQuickItem*>(findNamed(m_window, QStringLiteral("pageslayout")));
            older = pages && pages->childItems().size() == 1 ? itemUnder(pages, QStringLiteral("tarvo2Connect"))
                                                             : nullptr;
            return older && older->isVisible();
        }, Wait)) << "the Import page does not show";
        if (!older)
            return 2;
        QQuickItem* page = older;
        while (page->parentItem() && page->parentItem()->objectName() != QLatin1String("pageslayout"))
            page = page->parentItem();
        const auto fits = [&](const char* screen) {
            EXPECT_TRUE(window.contains(sceneRect(page))) << screen;
            const QStringList outside = drawnOutside(page, sceneRect(page));
            EXPECT_TRUE(outside.isEmpty()) << screen << " draws outside its room:\n  "
                                           << qPrintable(outside.join(QStringLiteral("\n  ")));
            const QStringList findings = veldra::ScreenCheck(page).run();
            EXPECT_TRUE(findings.isEmpty()) << screen << ":\n  " << qPrintable(findings.join(QStringLiteral("\n  ")));
        };
        screenshot(prefix, "1-page");
        fits("the Import page");

        // The older drone's drives, as chosen in the folder dialogs.
        for (const auto& [browser, folder] : {std::pair{"logsBrowser", "drone/log-drive/LOGS"},
                                              std::pair{"videosBrowser", "drone/media-drive/DCIM"}}) {
            QObject* chooser = itemUnder(older, QString::fromLatin1(browser));
            EXPECT_TRUE(chooser && QMetaObject::invokeMethod(chooser, "accepted",
                                                              Q_ARG(QString, QUrl::fromLocalFile(sample(QString::fromLatin1(folder))).toString())))
                << browser;
        }
        QQuickItem* importFlights = itemUnder(older, QStringLiteral("importButton"));
        EXPECT_TRUE(importFlights && spinUntil([&] { return importFlights->isEnabled(); }, Wait))
            << "the older drone's flights are not found";
        if (!importFlights)
            return 2;
        clickItem(m_window, importFlights);
        QQuickItem* all = nullptr;
        QList<QQuickItem*> statuses;
        EXPECT_TRUE(spinUntil([&] {
            all = itemUnder(page, QStringLiteral("checkAll"));
            statuses = shownNamed(page, QStringLiteral("statusCell"));
            return all && all->isVisible() && statuses.size() == 2;
        }, Wait)) << "the older drone's list does not show its two flights";
        if (!all)
            return 2;
        clickItem(m_window, all);
        QQuickItem* copy = itemUnder(page, QStringLiteral("copyButton"));
        EXPECT_TRUE(copy && spinUntil([&] { return copy->isVisible(); }, Wait));
        EXPECT_EQ(copy ? copy->property("text").toString() : QString(), QStringLiteral("IMPORT (2)"));
        QTest::mouseMove(m_window, QPoint(1, 1));
        screenshot(prefix, "2-list");
        fits("the older drone's list");
        for (QQuickItem* status : std::as_const(statuses)) {
            QQuickItem* row = status->parentItem() ? status->parentItem()->parentItem() : nullptr;
            for (const char* button : {"deleteButton", "importButton"}) {
                QQuickItem* under = row ? itemUnder(row, QString::fromLatin1(button)) : nullptr;
                EXPECT_TRUE(under && !sceneRect(status).intersects(sceneRect(under)))
                    << "a row's status \"" << qPrintable(status->property("text").toString()) << "\" lies under its "
                    << button;
            }
        }

        QQuickItem* view = openSampleFlight();
        if (!view)
            return 2;
        QList<QQuickItem*> arrows;
        EXPECT_TRUE(spinUntil([&] {
            arrows = shownNamed(view, QStringLiteral("treeGroupArrow"));
            return !arrows.isEmpty();
        }, Wait)) << "the map tree shows no fold arrow";
        screenshot(prefix, "4-map-tree");
        for (QQuickItem* arrow : std::as_const(arrows))
            EXPECT_GE(drawnContrast(arrow), 3.0) << "a fold arrow of the map tree";

        return 0;
    });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Palettes, ProgramSample, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

INSTANTIATE_TEST_SUITE_P(Palettes, ProgramPalette, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramFrame, ::testing::Values(QSize(1000, 600), QSize(1600, 900)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return QStringLiteral("w%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

} // namespace
