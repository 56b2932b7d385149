#pragma once

#include <control/control_export.h>

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QJSEngine;
class QQmlEngine;

CONTROL_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcControl)

namespace korv {

/// The UI event log: controls that carry an event identifier report the
/// user's action here.
///
/// - `logEvent(identifier, value)` writes one debug line to the "control"
///   logging category and emits `eventToLog(identifier, {value})`; an empty
///   identifier is ignored (controls without one log nothing).
/// - `get()` returns the process-wide instance, created without parent on
///   first use and again after it was destroyed (the QML engine owns the
///   object its singleton provider returned and may delete it).
/// - `provider` returns `get()`; it is the singleton provider the `Control`
///   QML module registers.
/// - Everything runs on the GUI thread.
class CONTROL_EXPORT EventsManager : public QObject
{
    Q_OBJECT

public:
    explicit EventsManager(QObject* parent = nullptr);
    ~EventsManager() override;

    static EventsManager* get();
    static QObject* provider(const QQmlEngine* engine, const QJSEngine* scriptEngine);

    Q_INVOKABLE void logEvent(const QString& identifier, const QString& value = QString());

signals:
    void eventToLog(const QString& name, const QStringList& values);

private:
    static QPointer<EventsManager> m_instance;
};

} // namespace korv
