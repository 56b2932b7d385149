/*
 * Gives QML tests two helpers, one that records logged events and one that takes and checks
 * screenshots, and sets the font they draw with. installQuickTestSupport() places both helpers in
 * the engine's root context. Screenshots::save() waits for pictures still loading, grabs the
 * window, saves the item's part of it and looks for faults. Findings on the allowed list are just
 * logged; the others raise an error in the calling script. useTestFont() works on the
 * application's font and needs no engine.
 */
#include "QuickTestSupport.h"

#include "ScreenCheck.h"

#include <control/EventsManager.h>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

namespace veldra {

EventRecorder::EventRecorder(QObject* parent)
    : QObject(parent)
{
    // Naming this object as the context ends the connection when the recorder is destroyed, as the
    // events manager may outlive it.
    connect(korv::EventsManager::get(), &korv::EventsManager::eventToLog, this,
            [this](const QString& name, const QStringList& values) {
                // Just the first value is kept; value(0) gives an empty text for an event without
                // values.
                m_events.append(QVariantMap{{QStringLiteral("name"), name},
                                            {QStringLiteral("value"), values.value(0)}});
                emit changed();
            });
}

QVariantList EventRecorder::events() const
{
    return m_events;
}

int EventRecorder::count() const
{
    return m_events.size();
}

void EventRecorder::clear()
{
    m_events.clear();
    emit changed();
}

QVariantMap EventRecorder::last() const
{
    // last() must not be called on an empty list, so scripts get an empty map when nothing was
    // recorded.
    return m_events.isEmpty() ? QVariantMap() : m_events.last().toMap();
}

QString Screenshots::folder() const
{
    return QStringLiteral(VELDRA_SCREENSHOTS_DIR);
}

namespace {

// Findings the screens are allowed to show, each with its reason: a
// finding of a screenshot matching both expressions is reported (marked
// "allowed"), not failed. Texts and icons drawn over the flight's video or
// picture, whose colours the program does not choose, and colours the
// screens are given rather than choose.
struct AllowedFinding
{
    const char* screenshot;
    const char* finding;
    const char* reason;
};
constexpr AllowedFinding allowedFindings[] = {
    {"^(login_busy|login_refused)$", "^light, hovering .*\\((signUp|forgotPassword)\\) .*has contrast",
     "a hovered link in the button colour, as the screen is given it, over the login panel's light wash"},
    {"^map_view_loading$", "trash.png|\"Remove (all )?maps?\"|the tick of CheckBox",
     "the map tree's buttons and ticks under the loading cover, dimmed while the map loads"},
    {"^mapping_setup_manual$", "docs.docker.com", "the Docker link's text colour, red as the screen is given it"},
    {"^poi-panel$", "\"rust\"", "a tag drawn in the colour the user gave it"},
};

// The reason a finding is allowed, or null.
const char* allowedReason(const QString& screenshot, const QString& finding)
{
    // The first entry whose two expressions both match gives the reason. They match anywhere in
    // the text unless anchored: "^poi-panel$" takes that one screenshot, while "docs.docker.com"
    // may stand anywhere in a finding.
    const auto* found = std::find_if(std::begin(allowedFindings), std::end(allowedFindings), [&](const AllowedFinding& allowed) {
        return QRegularExpression(QString::fromUtf8(allowed.screenshot)).match(screenshot).hasMatch()
               && QRegularExpression(QString::fromUtf8(allowed.finding)).match(finding).hasMatch();
    });
    return found == std::end(allowedFindings) ? nullptr : found->reason;
}

} // namespace

namespace {

// Whether a picture is on its way: a video picture decoded off the GUI
// thread, or an image (the icons among them) read asynchronously.
bool anyPicturePending(const QQuickItem* item)
{
    // inherits() and property() work with names, so the item classes need not be included here. A
    // renamed class would no longer be waited for, without an error.
    if (item->inherits("korv::VideoFrameItem") && item->property("pending").toBool())
        return true;
    if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2 /* Image.Loading */)
        return true;
    // Goes down the whole item tree and stops at the first picture still on its way.
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem* child) { return anyPicturePending(child); });
}

// A screen is taken once the pictures on their way have arrived, as a user
// looking at it sees it.
void waitForPictures(QQuickWindow* window)
{
    // After 10 seconds the wait is given up and the screen is taken as it is, so a picture that
    // does not arrive cannot hang the test.
    const QDeadlineTimer deadline(10000);
    // qWait() keeps the event loop running, which the loading needs in order to finish.
    while (anyPicturePending(window->contentItem()) && !deadline.hasExpired())
        QTest::qWait(10);
}

} // namespace

// Returns the path of the saved picture, or an empty text when the item is missing, is in no
// window or its picture cannot be saved. Findings do not change the result; they are raised as a
// script error.
QString Screenshots::save(QQuickItem* item, const QString& name)
{
    if (!item || !item->window())
        return QString();
    waitForPictures(item->window());
    // Behind the screen, the window's colour, as in the program.
    item->window()->setColor(QGuiApplication::palette().color(QPalette::Window));
    const QImage window = item->window()->grabWindow();
    // The window is grabbed whole, so the item's place in it is needed to cut the item out.
    // toAlignedRect() rounds outwards, so edges at fractions of a pixel stay in the picture.
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // In this format a pixel is one QRgb, which the loop over the lines below relies on.
    const QImage image = window.copy(area.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(folder());
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    // Saved before the checks, so the picture of a faulty screen is there to look at.
    if (!image.save(path))
        return QString();
    QStringList findings;
    qsizetype see_through = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        see_through += std::count_if(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; });
    }
    // Counted even when the screen checks are not built in.
    if (see_through > 0)
        findings << QStringLiteral("%1 of its pixels are not opaque").arg(see_through);
    if (checksScreens())
        findings += ScreenCheck(item).run();
    // Logs the allowed findings too, with their reason, before they are taken off the list.
    for (const QString& finding : findings) {
        const char* reason = allowedReason(name, finding);
        qWarning("screenshot %s: %s%s%s%s", qPrintable(name), qPrintable(finding), reason ? " (allowed: " : "",
                 reason ? reason : "", reason ? ")" : "");
    }
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const QString& finding) { return allowedReason(name, finding) != nullptr; }),
                   findings.end());
    if (!findings.isEmpty()) {
        // The parent is the engine given by installQuickTestSupport(), so the error appears in the
        // script that called save(). Under another parent the findings are just logged.
        if (auto* engine = qobject_cast<QJSEngine*>(parent()))
            engine->throwError(QStringLiteral("The screenshot %1 shows faults:\n  %2")
                                   .arg(name, findings.join(QStringLiteral("\n  "))));
    }
    return path;
}

// Returns the raw findings: nothing is saved, the allowed list is not applied, and the check runs
// whatever checksScreens() says.
QStringList Screenshots::check(QQuickItem* item)
{
    if (item && item->window())
        waitForPictures(item->window());
    return ScreenCheck(item).run();
}

bool Screenshots::checksScreens()
{
#ifdef VELDRA_SCREEN_CHECKS
    // Fixed when the program is built, not a setting of the run.
    return true;
#else
    return false;
#endif
}

void installQuickTestSupport(QQmlEngine* engine)
{
    // The engine is the parent and so deletes both helpers; Screenshots also needs it there to
    // raise errors.
    engine->rootContext()->setContextProperty(QStringLiteral("eventRecorder"), new EventRecorder(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("screenshots"), new Screenshots(engine));
}

bool useTestFont()
{
    // Without the variable the application's font stays as it is, which counts as success.
    if (!qEnvironmentVariableIsSet("VELDRA_TEST_FONT"))
        return true;
    const QString path = qEnvironmentVariable("VELDRA_TEST_FONT");
    const QString expected = qEnvironmentVariable("VELDRA_TEST_FONT_FAMILY");
    const int id = QFontDatabase::addApplicationFont(path);
    // A font that cannot be loaded has a negative id and gives an empty list, so the test below
    // covers both failures.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // When no family is expected, any family in the file will do and the first is used.
    if (families.isEmpty() || (!expected.isEmpty() && !families.contains(expected))) {
        qCritical("The test font %s holds no font of the family \"%s\" (it holds: %s)", qPrintable(path),
                  qPrintable(expected), qPrintable(families.join(QStringLiteral(", "))));
        return false;
    }
    // Starts from the current font, so that just the family changes and the size stays.
    QFont font = QGuiApplication::font();
    font.setFamily(expected.isEmpty() ? families.first() : expected);
    QGuiApplication::setFont(font);
    return true;
}

} // namespace veldra
