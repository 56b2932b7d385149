#pragma once

#include <core/ICoreNotifier.h>
#include <core/core_export.h>

#include <notifications/Notification.h>
#include <notifications/NotificationData.h>
#include <units/Time.h>

#include <QHash>
#include <QPointer>
#include <QSharedPointer>

namespace korv {

class NotificationCenter;

/// Turns each call of `ICoreNotifier` into a notification of the centre it
/// was given (not owned).
///
/// - Task results set the level (success 0, aborted 2, anything else 4) and
///   the time-out (a failure stays until acknowledged, anything else shows
///   for 20 s); "Flight not found", "Could not open flight" and "Map data
///   not found" also stay until acknowledged.
/// - "Flight not found" offers "Relocate" and "Remove": each emits its signal
///   with the path, then acknowledges the notification. "Flight imported"
///   offers "Open flight" (`openFlight` with the uuid), a finished export
///   that can be opened "Open <name>" (`openReadableFile` with the file).
///   A finished export says where its file went ("Saved to <path>", after
///   the task's message).
/// - An import with a warning posts a second notification, "Issue during
///   import".
/// - "Flight not saved" (the flight's name, then the reason) stays until
///   acknowledged; for a close that could not save, it says the flight stays
///   open and offers "Close without saving", which emits
///   `closeFlightWithoutSaving` with the uuid, then acknowledges it. A
///   flight's next "Flight not saved" acknowledges its earlier one still
///   shown, so each flight shows only its latest.
/// - A flight file not found by its path: "Could not open flight", "Flight
///   file not found: <path>", until acknowledged.
/// - Files a flight opened without: "Files left out", the flight's name,
///   then each file with its reason on a line of its own, until
///   acknowledged.
/// - A flight file that could not be opened: "Could not open flight", the
///   reason ("An error occurred while opening" when none is known), until
///   acknowledged.
/// - A flight whose file did not load: "Flight not loaded", the flight's
///   name, the reason, and that its changes cannot be saved, until
///   acknowledged.
/// - A flight the library now lists from another file: "Flight listed from
///   another file", the flight's name, the file it is listed from and the
///   file it left, until acknowledged.
/// - Fixed texts are translated in the context of this class; texts passed
///   in (errors, names, paths) are shown as they are.
/// - Every call posts; none checks its arguments. Without a centre the
///   notifications go nowhere.
class CORE_EXPORT CoreNotifier : public ICoreNotifier
{
    Q_OBJECT

public:
    static const Time DefaultNotificationTimeout;
    static const Time NotificationStaysForever;

    explicit CoreNotifier(NotificationCenter* center, QObject* parent = nullptr);
    ~CoreNotifier() override;

public slots:
    void notifyFlightNotFound(QString ekvoPath) override;
    void notifyNoFlightFound() override;
    void notifyFlightImported(const korv::FlightDescriptor* flightDesc, QString warning) override;
    void notifyFlightNotImported(korv::Tasks::Result result, QString error) override;
    void notifyFlightDeleted(korv::Tasks::Result result, QString flightName) override;
    void notifyOpenFlightFailed(QString reason) override;
    void notifyFlightConversionFailed(korv::Tasks::Result result, QString error) override;
    void notifyFlightMappingDone(korv::Tasks::Result result, QString details) override;
    void notifyOldFirmwareVersion(QVersionNumber current, QVersionNumber expected) override;
    void notifyMappingEngineUpdateFailed() override;
    void notifyMapFilesNotFound(QString flightName, QString mapName, QStringList filesPaths) override;
    void notifyExportFinished(korv::Tasks::Result result, QString message, QString file, QString objectName,
                              bool openable) override;
    void notifyFrameExportFinished(korv::Tasks::Result result, QString error) override;
    void notifyPointsOfInterestExportFinished(korv::Tasks::Result result, QString error) override;
    void notifyFlightNotSaved(QString flightUuid, QString flightName, QString error, bool closing) override;
    void notifyFlightFileNotFound(QString ekvoPath) override;
    void notifyFlightFilesLeftOut(QString flightName, QStringList leftOut) override;
    void notifyFlightNotLoaded(QString flightName, QString error) override;
    void notifyFlightFileReplaced(QString flightName, QString listedPath, QString leftPath) override;
    void notifyFlightFileChanged(QString flightName, QString changedPath, QString savedPath) override;
    void notifyOwnFileLeftAlone(QString text) override;

protected:
    static NotificationData::Level taskResultLevel(Tasks::Result result);
    static Time taskResultTimeout(Tasks::Result result);
    static QString taskResultTitle(Tasks::Result result, const QString& successTitle, const QString& abortedTitle,
                                   const QString& failureTitle);

private:
    QSharedPointer<Notification> post(const QString& title, const QString& message, NotificationData::Level level,
                                      const Time& timeout);
    /// Adds a notification made by `post` (and given its actions) to the centre.
    void publish(const QSharedPointer<Notification>& notification);
    void postTaskResult(Tasks::Result result, const QString& title, const QString& message);

    QPointer<NotificationCenter> m_center;
    /// The "Flight not saved" each flight shows, by uuid.
    QHash<QString, QWeakPointer<Notification>> m_notSaved;
};

} // namespace korv
