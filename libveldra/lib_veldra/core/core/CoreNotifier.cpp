/*
 * Turns events of the core into notifications for the user. Each notify method chooses title,
 * text, level and timeout, has post build the notification, adds its buttons if it has any, and
 * hands it to the center through publish. Outcomes of tasks go through postTaskResult, which
 * derives level and timeout from the result. A button does no work itself: it makes the notifier
 * emit a signal, such as relocateFlight or openFlight, for others to act on. The one state kept
 * between calls is m_notSaved, the latest "not saved" notification of each flight.
 */
#include "core/CoreNotifier.h"

#include <mission/FlightDescriptor.h>
#include <notifications/NotificationCenter.h>

#include <QCoreApplication>

namespace korv {

namespace {

// A title that is filled first and translated as a whole.
QString translatedWhole(const QString& filled)
{
    // The finished sentence is the lookup key, so a catalogue needs an entry for "Report created"
    // and not for "%1 created"; without one the English text is returned. The context has to be
    // the one tr() uses for this class.
    return QCoreApplication::translate("korv::CoreNotifier", filled.toUtf8().constData());
}

} // namespace

const Time CoreNotifier::DefaultNotificationTimeout(20.0, sec, true);
// Left without a value on purpose: this is the timeout passed for notifications that should not go
// away by themselves.
const Time CoreNotifier::NotificationStaysForever;

// The center may be null; publish then drops what it is given.
CoreNotifier::CoreNotifier(NotificationCenter* center, QObject* parent) : ICoreNotifier(parent), m_center(center) {}

CoreNotifier::~CoreNotifier() = default;

NotificationData::Level CoreNotifier::taskResultLevel(Tasks::Result result)
{
    switch (result) {
    case Tasks::Success:
        return NotificationData::Information;
    case Tasks::Aborted:
        return NotificationData::Caution;
    // Takes Failure and also NoResult, so a task without a recorded outcome is not shown as a
    // success.
    default:
        return NotificationData::Error;
    }
}

Time CoreNotifier::taskResultTimeout(Tasks::Result result)
{
    // Only a failure stays until dealt with; a success or an abort leaves after the default 20
    // seconds.
    return result == Tasks::Failure ? NotificationStaysForever : DefaultNotificationTimeout;
}

QString CoreNotifier::taskResultTitle(Tasks::Result result, const QString& successTitle, const QString& abortedTitle,
                                      const QString& failureTitle)
{
    switch (result) {
    case Tasks::Success:
        return successTitle;
    case Tasks::Aborted:
        return abortedTitle;
    default:
        return failureTitle;
    }
}

// Only builds the notification. Nothing is shown until publish gets it, which leaves callers room
// to add actions in between.
QSharedPointer<Notification> CoreNotifier::post(const QString& title, const QString& message,
                                                NotificationData::Level level, const Time& timeout)
{
    return Notification::event(title, message, level, timeout, true);
}

void CoreNotifier::publish(const QSharedPointer<Notification>& notification)
{
    // Without a center the notification is simply released with its last shared pointer.
    if (m_center)
        m_center->add(notification);
}

// Level and timeout follow from the same result: Aborted, for example, gives a Caution for 20
// seconds, and Failure an Error that stays.
void CoreNotifier::postTaskResult(Tasks::Result result, const QString& title, const QString& message)
{
    publish(post(title, message, taskResultLevel(result), taskResultTimeout(result)));
}

void CoreNotifier::notifyFlightNotFound(QString ekvoPath)
{
    auto notification = post(tr("Flight not found"), ekvoPath, NotificationData::Caution, NotificationStaysForever);
    // The handlers capture a plain pointer: a shared one stored in a connection of the
    // notification's own action would keep the notification alive. As it is also the receiver, the
    // connection ends with it.
    Notification* context = notification.data();
    NotificationAction* relocate = notification->addAction(tr("Relocate"), QStringLiteral("relocate"));
    // Connected before the acknowledgement, so relocateFlight is emitted first. The path is copied
    // into the handler because the button may be pressed long after this call has returned.
    connect(relocate, &NotificationAction::triggered, this, [this, ekvoPath] { emit relocateFlight(ekvoPath); });
    connect(relocate, &NotificationAction::triggered, context, [context] { context->setAcked(true); });
    NotificationAction* remove = notification->addAction(tr("Remove"), QStringLiteral("trash"));
    connect(remove, &NotificationAction::triggered, this, [this, ekvoPath] { emit forgetFlight(ekvoPath); });
    connect(remove, &NotificationAction::triggered, context, [context] { context->setAcked(true); });
    publish(notification);
}

void CoreNotifier::notifyNoFlightFound()
{
    publish(post(tr("No flight found"), tr("Check paths and try again"), NotificationData::Information,
                 DefaultNotificationTimeout));
}

void CoreNotifier::notifyFlightImported(const FlightDescriptor* flightDesc, QString warning)
{
    // Name and uuid are copied out now, so the button does not depend on the descriptor still
    // existing when it is pressed. A null descriptor gives empty texts.
    const QString name = flightDesc ? flightDesc->flight().flightDisplay() : QString();
    const QString uuid = flightDesc ? flightDesc->flight().uuid() : QString();
    auto notification = post(tr("Flight imported"), name, NotificationData::Information, DefaultNotificationTimeout);
    NotificationAction* open = notification->addAction(tr("Open flight"), QStringLiteral("open-flight"));
    connect(open, &NotificationAction::triggered, this, [this, uuid] { emit openFlight(uuid); });
    publish(notification);

    // The warning becomes a second notification with its own level, so the import is still
    // reported as done.
    if (!warning.isEmpty()) {
        publish(post(tr("Issue during import"), warning + QStringLiteral("\n") + name, NotificationData::Caution,
                     DefaultNotificationTimeout));
    }
}

void CoreNotifier::notifyFlightNotImported(Tasks::Result result, QString error)
{
    // One title serves every result; whether it was an abort or a failure shows in the level and
    // the timeout.
    postTaskResult(result, tr("Flight not imported"), error);
}

void CoreNotifier::notifyFlightDeleted(Tasks::Result result, QString flightName)
{
    // A deletion that failed is not reported as done.
    postTaskResult(result,
                   taskResultTitle(result, tr("Flight deleted"), tr("Flight deletion aborted"), tr("Flight not deleted")),
                   flightName);
}

void CoreNotifier::notifyOpenFlightFailed(QString reason)
{
    // An empty reason is replaced by a general sentence, so the notification always has a text.
    publish(post(tr("Could not open flight"), reason.isEmpty() ? tr("An error occurred while opening") : reason,
                 NotificationData::Error, NotificationStaysForever));
}

void CoreNotifier::notifyFlightConversionFailed(Tasks::Result result, QString error)
{
    // Meant for results other than Success, for which the title is empty.
    postTaskResult(result,
                   taskResultTitle(result, QString(), tr("Flight conversion aborted"), tr("Could not convert flight")),
                   error);
}

void CoreNotifier::notifyFlightMappingDone(Tasks::Result result, QString details)
{
    postTaskResult(result,
                   taskResultTitle(result, tr("Flight mapping success"), tr("Flight mapping aborted"),
                                   tr("Flight mapping failed")),
                   details);
}

void CoreNotifier::notifyOldFirmwareVersion(QVersionNumber current, QVersionNumber expected)
{
    // Both versions go into one arg call, which fills %1 and %2 in a single pass.
    publish(post(tr("Mapping may fail"),
                 tr("Your firmware version is %1, please upgrade to %2 or greater to be fully compatible with the "
                    "mapping functionality")
                     .arg(current.toString(), expected.toString()),
                 NotificationData::Caution, DefaultNotificationTimeout));
}

void CoreNotifier::notifyMappingEngineUpdateFailed()
{
    publish(post(tr("Failed to update mapping engine"),
                 tr("Please check that you are connected to Internet and retry to map your flight."),
                 NotificationData::Caution, DefaultNotificationTimeout));
}

// Only the first missing path is shown, and an empty list gives an empty text. The lone %2 is
// filled correctly because QString::arg replaces the lowest-numbered marker present.
void CoreNotifier::notifyMapFilesNotFound(QString flightName, QString mapName, QStringList filesPaths)
{
    Q_UNUSED(flightName)
    Q_UNUSED(mapName)
    const QString message =
        filesPaths.isEmpty() ? QString() : tr("Map is invalid: File %2 not found.").arg(filesPaths.first());
    publish(post(tr("Map data not found"), message, NotificationData::Error, NotificationStaysForever));
}

void CoreNotifier::notifyExportFinished(Tasks::Result result, QString message, QString file, QString objectName,
                                        bool openable)
{
    // For the object name "Report" the titles are "Report created", "Report creation aborted" and
    // "Report creation failed", each looked up as a whole sentence.
    const QString title = taskResultTitle(result, translatedWhole(QStringLiteral("%1 created").arg(objectName)),
                                          translatedWhole(QStringLiteral("%1 creation aborted").arg(objectName)),
                                          translatedWhole(QStringLiteral("%1 creation failed").arg(objectName)));
    // Where the file went, as the export wrote it.
    if (result == Tasks::Success && !file.isEmpty()) {
        // Goes on a line of its own below the message, or replaces an empty message so that the
        // text does not begin with a blank line.
        const QString saved = tr("Saved to %1").arg(file);
        message = message.isEmpty() ? saved : message + QLatin1Char('\n') + saved;
    }
    auto notification = post(title, message, taskResultLevel(result), taskResultTimeout(result));
    // Offered only after a success, since an aborted or failed export may have left no file to
    // open. The caller decides through openable whether the kind of file can be opened.
    if (openable && result == Tasks::Success) {
        NotificationAction* open = notification->addAction(
            translatedWhole(QStringLiteral("Open %1").arg(objectName.toLower())), QStringLiteral("open-export"));
        connect(open, &NotificationAction::triggered, this, [this, file] { emit openReadableFile(file); });
    }
    publish(notification);
}

void CoreNotifier::notifyFrameExportFinished(Tasks::Result result, QString error)
{
    postTaskResult(result,
                   taskResultTitle(result, tr("Frame export finished"), tr("Frame export aborted"),
                                   tr("Frame export failed")),
                   error);
}

void CoreNotifier::notifyPointsOfInterestExportFinished(Tasks::Result result, QString error)
{
    // The three titles differ by outcome; the error text is passed on unchanged, whatever the
    // result.
    postTaskResult(
        result,
        taskResultTitle(result, tr("POIs export finished"), tr("POIs export aborted"), tr("POIs export failed")),
        error);
}

// Keeps at most one unacknowledged notification per flight: a new failure acknowledges the earlier
// one and takes its place, so repeated attempts to save do not stack up. With closing set, the
// text and a button also offer the way out without saving.
void CoreNotifier::notifyFlightNotSaved(QString flightUuid, QString flightName, QString error, bool closing)
{
    QString message = flightName + QStringLiteral("\n") + error;
    if (closing) {
        message += QStringLiteral("\n")
            + tr("The flight stays open: close it again once it can be saved, or close it without saving.");
    }
    // take removes the old entry and gives a null pointer if there was none; toStrongRef also
    // gives null if that notification is already gone. Both cases skip the acknowledgement.
    if (QSharedPointer<Notification> earlier = m_notSaved.take(flightUuid).toStrongRef())
        earlier->setAcked(true);
    auto notification = post(tr("Flight not saved"), message, NotificationData::Error, NotificationStaysForever);
    // Held weakly, so this map does not keep a notification alive that the center has let go.
    m_notSaved.insert(flightUuid, notification);
    if (closing) {
        Notification* context = notification.data();
        NotificationAction* close = notification->addAction(tr("Close without saving"), QStringLiteral("close"));
        // The flight is named by its uuid, copied here, and the signal is emitted before the next
        // handler acknowledges the notification.
        connect(close, &NotificationAction::triggered, this,
                [this, flightUuid] { emit closeFlightWithoutSaving(flightUuid); });
        connect(close, &NotificationAction::triggered, context, [context] { context->setAcked(true); });
    }
    publish(notification);
}

void CoreNotifier::notifyFlightFileNotFound(QString ekvoPath)
{
    publish(post(tr("Could not open flight"), tr("Flight file not found: %1").arg(ekvoPath), NotificationData::Error,
                 NotificationStaysForever));
}

void CoreNotifier::notifyFlightFilesLeftOut(QString flightName, QStringList leftOut)
{
    // The flight name is the first line and each file follows on its own: a flight "A" with two
    // files left out gives three lines.
    publish(post(tr("Files left out"), (QStringList{flightName} + leftOut).join(QLatin1Char('\n')),
                 NotificationData::Caution, NotificationStaysForever));
}

void CoreNotifier::notifyFlightNotLoaded(QString flightName, QString error)
{
    // The last line tells the user the consequence: the file is untouched, and later changes to
    // this flight have nowhere to be saved.
    const QStringList lines{flightName, error,
                            tr("Its file is left as it is: changes made to this flight cannot be saved.")};
    publish(post(tr("Flight not loaded"), lines.join(QLatin1Char('\n')), NotificationData::Error,
                 NotificationStaysForever));
}

void CoreNotifier::notifyFlightFileReplaced(QString flightName, QString listedPath, QString leftPath)
{
    // The two paths must not be swapped: listedPath is the file the library uses from now on,
    // leftPath the one it dropped but did not touch.
    const QStringList lines{flightName, tr("The library now lists this flight from %1.").arg(listedPath),
                            tr("It no longer lists %1, which is left as it is.").arg(leftPath)};
    publish(post(tr("Flight listed from another file"), lines.join(QLatin1Char('\n')), NotificationData::Caution,
                 NotificationStaysForever));
}

void CoreNotifier::notifyFlightFileChanged(QString flightName, QString changedPath, QString savedPath)
{
    // changedPath is the file altered by someone else and left untouched; savedPath is the one
    // that holds the user's changes and takes all later saves.
    const QStringList lines{flightName,
                            tr("%1 changed on disk since the flight was opened or saved; it is left as it is.")
                                .arg(changedPath),
                            tr("Your changes are saved in %1, and the flight is saved there from now on.")
                                .arg(savedPath)};
    publish(post(tr("Flight file changed elsewhere"), lines.join(QLatin1Char('\n')), NotificationData::Caution,
                 NotificationStaysForever));
}

void CoreNotifier::notifyOwnFileLeftAlone(QString text)
{
    // The text is shown as given, so the caller has to supply it complete and already translated.
    publish(post(tr("File of the program left alone"), text, NotificationData::Caution, NotificationStaysForever));
}

} // namespace korv
