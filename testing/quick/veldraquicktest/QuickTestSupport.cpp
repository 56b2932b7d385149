#include "QuickTestSupport.h"

#include <control/EventsManager.h>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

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

QString Screenshots::save(QQuickItem* item, const QString& name)
{
    if (!item || !item->window())
        return QString();
    const QImage window = item->window()->grabWindow();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QImage image = window.copy(area.toAlignedRect());
    QDir().mkpath(folder());
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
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
