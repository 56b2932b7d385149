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
#include <QRegularExpression>

namespace veldra {

EventRecorder::EventRecorder(QObject* parent)
    : QObject(parent)
{
    connect(korv::EventsManager::get(), &korv::EventsManager::eventToLog, this,
            [this](const QString& name, const QStringList& values) {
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
    return m_events.isEmpty() ? QVariantMap() : m_events.last().toMap();
}

QString Screenshots::folder() const
{
    return QStringLiteral(VELDRA_SCREENSHOTS_DIR);
}

namespace {

// Faults that screens still show, left to the work that mends them: a
// finding of a screenshot matching both expressions is reported (marked
// "known"), not failed. What remains: texts and icons over pictures, video
// and 3D scenes without a backing, the login form over its picture, long
// paths running under their browse buttons, pictures over controls.
struct KnownFault
{
    const char* screenshot;
    const char* finding;
};
constexpr KnownFault knownFaults[] = {
    {"^charts_module$", "has contrast"},
    {"^color_scale_linear$", "has contrast"},
    {"^drone_update_finished$", "has contrast"},
    {"^flight_page$", "has contrast"},
    {"^flight_page_drawer_open$", "overlaps"},
    {"^flight_page_drawer_open$", "runs over the control"},
    {"^flight_page_restored_points$", "has contrast"},
    {"^flight_page_restored_points$", "runs over the control"},
    {"^flight_page_timeline_menu$", "has contrast"},
    {"^flight_view_flight_page$", "has contrast"},
    {"^flight_view_summary$", "has contrast"},
    {"^frame_export_panel$", "overlaps"},
    {"^import_list_ready_none_ticked$", "has contrast"},
    {"^import_list_ready_two_ticked$", "has contrast"},
    {"^import_tarvo2_list$", "has contrast"},
    {"^login_busy$", "has contrast"},
    {"^login_local_typed$", "has contrast"},
    {"^login_refused$", "has contrast"},
    {"^map_tree_partly_checked$", "has contrast"},
    {"^map_tree_trajectory_opened$", "has contrast"},
    {"^map_view_loading$", "has contrast"},
    {"^map_view_position$", "has contrast"},
    {"^map_view_trajectory_colour$", "has contrast"},
    {"^map_view_tree_folded$", "has contrast"},
    {"^map_view_with_radiation$", "has contrast"},
    {"^map_view_with_radiation$", "overlaps"},
    {"^mapping_setup_manual$", "has contrast"},
    {"^poi-overlay-thermal-menu$", "has contrast"},
    {"^poi-page$", "has contrast"},
    {"^poi-panel$", "has contrast"},
    {"^radiation_panel$", "has contrast"},
    {"^video-view$", "has contrast"},
    {"^video-view-fullscreen$", "has contrast"},
    {"^video-view-thermal-menu$", "has contrast"},
    {"^viewer_toolbar_panel$", "has contrast"},
};

bool isKnown(const QString& screenshot, const QString& finding)
{
    return std::any_of(std::begin(knownFaults), std::end(knownFaults), [&](const KnownFault& known) {
        return QRegularExpression(QLatin1String(known.screenshot)).match(screenshot).hasMatch()
               && QRegularExpression(QLatin1String(known.finding)).match(finding).hasMatch();
    });
}

} // namespace

QString Screenshots::save(QQuickItem* item, const QString& name)
{
    if (!item || !item->window())
        return QString();
    // Behind the screen, the window's colour, as in the program.
    item->window()->setColor(QGuiApplication::palette().color(QPalette::Window));
    const QImage window = item->window()->grabWindow();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QImage image = window.copy(area.toAlignedRect()).convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(folder());
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    if (!image.save(path))
        return QString();
    QStringList findings;
    qsizetype see_through = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        see_through += std::count_if(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; });
    }
    if (see_through > 0)
        findings << QStringLiteral("%1 of its pixels are not opaque").arg(see_through);
    if (checksScreens())
        findings += ScreenCheck(item).run();
    for (const QString& finding : findings)
        qWarning("screenshot %s: %s%s", qPrintable(name), qPrintable(finding),
                 isKnown(name, finding) ? " (known)" : "");
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const QString& finding) { return isKnown(name, finding); }),
                   findings.end());
    if (!findings.isEmpty()) {
        if (auto* engine = qobject_cast<QJSEngine*>(parent()))
            engine->throwError(QStringLiteral("The screenshot %1 shows faults:\n  %2")
                                   .arg(name, findings.join(QStringLiteral("\n  "))));
    }
    return path;
}

QStringList Screenshots::check(QQuickItem* item)
{
    return ScreenCheck(item).run();
}

bool Screenshots::checksScreens()
{
#ifdef VELDRA_SCREEN_CHECKS
    return true;
#else
    return false;
#endif
}

void installQuickTestSupport(QQmlEngine* engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("eventRecorder"), new EventRecorder(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("screenshots"), new Screenshots(engine));
}

bool useTestFont()
{
    if (!qEnvironmentVariableIsSet("VELDRA_TEST_FONT"))
        return true;
    const QString path = qEnvironmentVariable("VELDRA_TEST_FONT");
    const QString expected = qEnvironmentVariable("VELDRA_TEST_FONT_FAMILY");
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty() || (!expected.isEmpty() && !families.contains(expected))) {
        qCritical("The test font %s holds no font of the family \"%s\" (it holds: %s)", qPrintable(path),
                  qPrintable(expected), qPrintable(families.join(QStringLiteral(", "))));
        return false;
    }
    QFont font = QGuiApplication::font();
    font.setFamily(expected.isEmpty() ? families.first() : expected);
    QGuiApplication::setFont(font);
    return true;
}

} // namespace veldra
