/*
 * Drives CoreNotifier with a real NotificationCenter and checks what ends up posted there. Most of
 * the checking is a table: notifierCases pairs one notifier call with the notifications it must
 * leave, and CoreNotifierTable runs a row against a fresh center. The separate tests after it
 * cover what a table of posted values cannot show: the signals sent when an action is triggered,
 * the order of signal and acknowledgement, the replacing of earlier notifications, and calls made
 * by name. Triggering is done by emitting the action's own signal, so no user interface is needed.
 */
#include <core/CoreNotifier.h>

#include <mission/FlightDescriptor.h>
#include <notifications/NotificationCenter.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace korv;

namespace {

// Only a marker for the expected side: the test compares it with == and then wants an invalid
// time-out. The exact comparison of doubles holds because rows store this very constant.
constexpr double Forever = -1; // no time-out

// What one live notification must look like, in plain types so that a row can be written as a
// braced list. In the rows, level 0 goes with successes and plain news, 2 with aborts and other
// warnings, and 4 with failures.
struct Posted
{
    QString title;
    QString message;
    int level;
    double timeoutSeconds; // Forever when it never expires
    QStringList actions;   // "title/identifier"
};

// One row of the table: a call and everything it must leave in an empty center. A call may post
// more than one notification, hence the list; FlightImportedWithWarning expects two, in posting
// order.
struct NotifierCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as googletest demands.
    const char* name;
    // Takes the interface, not CoreNotifier, so a row can use only what ICoreNotifier declares.
    std::function<void(ICoreNotifier&)> call;
    QList<Posted> posted;
};

// Builds a flight whose notification text is "Tank 3 - North wall - #2", from the two names and
// the number 2; the invalid date adds nothing to it. The parent owns the result. With a null
// parent the caller must delete it.
FlightDescriptor* importedFlight(QObject* parent)
{
    FlightDescriptorData data(QStringLiteral("uuid-7"));
    data.setMission(QStringLiteral("Tank 3"), QStringLiteral("North wall"), 2, QDateTime());
    return new FlightDescriptor(data, parent);
}

// Results made from raw numbers by a cast. The rows using Failed expect level 4 with no time-out.
const auto Failed = static_cast<Tasks::Result>(2);
// Stands for a result the notifier has no case for: the rows expect the "failed" title and level
// 4, yet a time-out of 20 seconds. Tasks::NoResult is expected to end the same way in
// PoisExportUnknownResult.
const auto Unknown = static_cast<Tasks::Result>(7);

// Each row reads name, call, then the expected notifications, each as title, message, level,
// time-out and actions. To cover a new notifier method, add a row; the test body needs no change.
QList<NotifierCase> notifierCases()
{
    // The versions must be printed with just the segments given: QVersionNumber(1, 2) gives "1.2",
    // not "1.2.0", while (1, 4, 0) keeps its last zero.
    const QString mapping =
        QStringLiteral("Your firmware version is 1.2, please upgrade to 1.4.0 or greater to be fully compatible with "
                       "the mapping functionality");
    const QString internet =
        QStringLiteral("Please check that you are connected to Internet and retry to map your flight.");
    // The doubled braces count: the outer pair is the list of notifications and the inner one a
    // single Posted. An empty last pair means that the notification must offer no action.
    return {
        {"FlightNotFound", [](ICoreNotifier& n) { n.notifyFlightNotFound(QStringLiteral("/f/a.ekvo")); },
         {{"Flight not found", "/f/a.ekvo", 2, Forever, {"Relocate/relocate", "Remove/trash"}}}},
        {"NoFlightFound", [](ICoreNotifier& n) { n.notifyNoFlightFound(); },
         {{"No flight found", "Check paths and try again", 0, 20, {}}}},
        {"FlightImported",
         [](ICoreNotifier& n) { n.notifyFlightImported(importedFlight(&n), QString()); },
         {{"Flight imported", "Tank 3 - North wall - #2", 0, 20, {"Open flight/open-flight"}}}},
        {"FlightImportedWithWarning",
         [](ICoreNotifier& n) { n.notifyFlightImported(importedFlight(&n), QStringLiteral("Video missing")); },
         {{"Flight imported", "Tank 3 - North wall - #2", 0, 20, {"Open flight/open-flight"}},
          {"Issue during import", "Video missing\nTank 3 - North wall - #2", 2, 20, {}}}},
        {"FlightNotImportedFailed", [](ICoreNotifier& n) { n.notifyFlightNotImported(Failed, "disk full"); },
         {{"Flight not imported", "disk full", 4, Forever, {}}}},
        {"FlightNotImportedAborted", [](ICoreNotifier& n) { n.notifyFlightNotImported(Tasks::Aborted, "x"); },
         {{"Flight not imported", "x", 2, 20, {}}}},
        {"FlightDeletedSuccess", [](ICoreNotifier& n) { n.notifyFlightDeleted(Tasks::Success, "F1"); },
         {{"Flight deleted", "F1", 0, 20, {}}}},
        {"FlightDeletedFailed", [](ICoreNotifier& n) { n.notifyFlightDeleted(Failed, "F1"); },
         {{"Flight not deleted", "F1", 4, Forever, {}}}},
        {"OpenFlightFailed", [](ICoreNotifier& n) { n.notifyOpenFlightFailed({}); },
         {{"Could not open flight", "An error occurred while opening", 4, Forever, {}}}},
        {"OpenFlightFailedWithItsReason",
         [](ICoreNotifier& n) { n.notifyOpenFlightFailed("/f/a.ekvo is a named pipe, not a regular file"); },
         {{"Could not open flight", "/f/a.ekvo is a named pipe, not a regular file", 4, Forever, {}}}},
        {"ConversionSucceeded", [](ICoreNotifier& n) { n.notifyFlightConversionFailed(Tasks::Success, "e"); },
         {{"", "e", 0, 20, {}}}},
        {"ConversionAborted", [](ICoreNotifier& n) { n.notifyFlightConversionFailed(Tasks::Aborted, "e"); },
         {{"Flight conversion aborted", "e", 2, 20, {}}}},
        {"ConversionFailed", [](ICoreNotifier& n) { n.notifyFlightConversionFailed(Failed, "e"); },
         {{"Could not convert flight", "e", 4, Forever, {}}}},
        {"MappingSuccess", [](ICoreNotifier& n) { n.notifyFlightMappingDone(Tasks::Success, "d"); },
         {{"Flight mapping success", "d", 0, 20, {}}}},
        {"MappingAborted", [](ICoreNotifier& n) { n.notifyFlightMappingDone(Tasks::Aborted, "d"); },
         {{"Flight mapping aborted", "d", 2, 20, {}}}},
        {"MappingFailed", [](ICoreNotifier& n) { n.notifyFlightMappingDone(Failed, "d"); },
         {{"Flight mapping failed", "d", 4, Forever, {}}}},
        {"MappingUnknownResult", [](ICoreNotifier& n) { n.notifyFlightMappingDone(Unknown, "d"); },
         {{"Flight mapping failed", "d", 4, 20, {}}}},
        {"OldFirmware",
         [](ICoreNotifier& n) { n.notifyOldFirmwareVersion(QVersionNumber(1, 2), QVersionNumber(1, 4, 0)); },
         {{"Mapping may fail", mapping, 2, 20, {}}}},
        {"MappingEngineUpdateFailed", [](ICoreNotifier& n) { n.notifyMappingEngineUpdateFailed(); },
         {{"Failed to update mapping engine", internet, 2, 20, {}}}},
        {"MapFilesNotFound",
         [](ICoreNotifier& n) { n.notifyMapFilesNotFound("F", "M", {"/m/a.las", "/m/b.las"}); },
         {{"Map data not found", "Map is invalid: File /m/a.las not found.", 4, Forever, {}}}},
        {"MapFilesNotFoundWithoutPaths", [](ICoreNotifier& n) { n.notifyMapFilesNotFound("F", "M", {}); },
         {{"Map data not found", "", 4, Forever, {}}}},
        {"ExportCreatedOpenable",
         [](ICoreNotifier& n) { n.notifyExportFinished(Tasks::Success, "m", "/r.docx", "Report", true); },
         {{"Report created", "m\nSaved to /r.docx", 0, 20, {"Open report/open-export"}}}},
        {"ExportCreatedNotOpenable",
         [](ICoreNotifier& n) { n.notifyExportFinished(Tasks::Success, "m", "/r.docx", "Report", false); },
         {{"Report created", "m\nSaved to /r.docx", 0, 20, {}}}},
        {"ExportCreatedSaysOnlyWhere",
         [](ICoreNotifier& n) { n.notifyExportFinished(Tasks::Success, "", "/a \"b\".docx", "Report", false); },
         {{"Report created", "Saved to /a \"b\".docx", 0, 20, {}}}},
        {"ExportAbortedOpenable",
         [](ICoreNotifier& n) { n.notifyExportFinished(Tasks::Aborted, "m", "/r.docx", "Report", true); },
         {{"Report creation aborted", "m", 2, 20, {}}}},
        {"ExportFailed",
         [](ICoreNotifier& n) { n.notifyExportFinished(Failed, "m", "/r.docx", "Point cloud", true); },
         {{"Point cloud creation failed", "m", 4, Forever, {}}}},
        {"ExportUnknownResult",
         [](ICoreNotifier& n) { n.notifyExportFinished(Unknown, "m", "/r.docx", "Report", true); },
         {{"Report creation failed", "m", 4, 20, {}}}},
        {"FrameExportFinished", [](ICoreNotifier& n) { n.notifyFrameExportFinished(Tasks::Success, ""); },
         {{"Frame export finished", "", 0, 20, {}}}},
        {"FrameExportAborted", [](ICoreNotifier& n) { n.notifyFrameExportFinished(Tasks::Aborted, "a"); },
         {{"Frame export aborted", "a", 2, 20, {}}}},
        {"FrameExportFailed", [](ICoreNotifier& n) { n.notifyFrameExportFinished(Failed, "e"); },
         {{"Frame export failed", "e", 4, Forever, {}}}},
        {"PoisExportFinished",
         [](ICoreNotifier& n) { n.notifyPointsOfInterestExportFinished(Tasks::Success, ""); },
         {{"POIs export finished", "", 0, 20, {}}}},
        {"PoisExportAborted", [](ICoreNotifier& n) { n.notifyPointsOfInterestExportFinished(Tasks::Aborted, "a"); },
         {{"POIs export aborted", "a", 2, 20, {}}}},
        {"PoisExportFailed", [](ICoreNotifier& n) { n.notifyPointsOfInterestExportFinished(Failed, "e"); },
         {{"POIs export failed", "e", 4, Forever, {}}}},
        {"PoisExportUnknownResult",
         [](ICoreNotifier& n) { n.notifyPointsOfInterestExportFinished(Tasks::NoResult, "e"); },
         {{"POIs export failed", "e", 4, 20, {}}}},
        {"FlightNotSaved",
         [](ICoreNotifier& n) { n.notifyFlightNotSaved("u", "F1", "No space left on device", false); },
         {{"Flight not saved", "F1\nNo space left on device", 4, Forever, {}}}},
        {"FlightNotSavedAtClose",
         [](ICoreNotifier& n) { n.notifyFlightNotSaved("u", "F1", "No space left on device", true); },
         {{"Flight not saved",
           "F1\nNo space left on device\nThe flight stays open: close it again once it can be saved, or close it "
           "without saving.",
           4, Forever, {"Close without saving/close"}}}},
        {"FlightFileNotFound", [](ICoreNotifier& n) { n.notifyFlightFileNotFound("/f/a.ekvo"); },
         {{"Could not open flight", "Flight file not found: /f/a.ekvo", 4, Forever, {}}}},
        {"FlightFilesLeftOut",
         [](ICoreNotifier& n) {
             // Two reasons go in and one notification comes out, with the flight's name first and
             // each reason on a line of its own.
             n.notifyFlightFilesLeftOut("F1", {"/f/a.pcd is a named pipe", "/f/b.mp4 is no video"});
         },
         {{"Files left out", "F1\n/f/a.pcd is a named pipe\n/f/b.mp4 is no video", 2, Forever, {}}}},
        {"FlightNotLoaded", [](ICoreNotifier& n) { n.notifyFlightNotLoaded("F1", "Flight file /f/a.ekvo: bad"); },
         {{"Flight not loaded",
           "F1\nFlight file /f/a.ekvo: bad\nIts file is left as it is: changes made to this flight cannot be saved.",
           4, Forever, {}}}},
        {"FlightFileReplaced", [](ICoreNotifier& n) { n.notifyFlightFileReplaced("F1", "/g/a.ekvo", "/f/a.ekvo"); },
         {{"Flight listed from another file",
           "F1\nThe library now lists this flight from /g/a.ekvo.\nIt no longer lists /f/a.ekvo, which is left as it "
           "is.",
           2, Forever, {}}}},
        {"FlightFileChanged", [](ICoreNotifier& n) { n.notifyFlightFileChanged("F1", "/f/a.ekvo", "/f/a-1.ekvo"); },
         {{"Flight file changed elsewhere",
           "F1\n/f/a.ekvo changed on disk since the flight was opened or saved; it is left as it is.\nYour changes "
           "are saved in /f/a-1.ekvo, and the flight is saved there from now on.",
           2, Forever, {}}}},
        {"OwnFileLeftAlone",
         [](ICoreNotifier& n) { n.notifyOwnFileLeftAlone("The settings were not read: /c/L.conf is a named pipe"); },
         {{"File of the program left alone", "The settings were not read: /c/L.conf is a named pipe", 2, Forever,
           {}}}},
    };
}

// Empty because the row is the only input; the base class supplies GetParam.
class CoreNotifierTable : public ::testing::TestWithParam<NotifierCase>
{
};

TEST_P(CoreNotifierTable, PostsTheNotificationsOfItsRow)
{
    // The center is declared first so that it outlives the notifier, which is given its address. A
    // flight made with importedFlight(&n) is a child of the notifier and goes with it.
    NotificationCenter center;
    CoreNotifier notifier(&center);
    GetParam().call(notifier);

    const QList<QSharedPointer<Notification>> live = center.notifications();
    const QList<Posted>& expected = GetParam().posted;
    // Must stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(live.size(), expected.size());
    for (int i = 0; i < live.size(); ++i) {
        // Adds the index to failure messages, which tells the two notifications of one row apart.
        SCOPED_TRACE(i);
        const Notification& n = *live.at(i);
        EXPECT_EQ(n.data().title(), expected[i].title);
        EXPECT_EQ(n.data().message(), expected[i].message);
        EXPECT_EQ(int(n.data().level()), expected[i].level);
        EXPECT_TRUE(n.addToHistory());
        // No time-out is shown by an invalid quantity, not by a zero or negative one, so its value
        // is read only in the other branch.
        if (expected[i].timeoutSeconds == Forever) {
            EXPECT_FALSE(n.timeout().isValid());
        } else {
            EXPECT_TRUE(n.timeout().isValid());
            EXPECT_DOUBLE_EQ(n.timeout().value(sec), expected[i].timeoutSeconds);
        }
        // Flattens the actions to "title/identifier" strings, so one comparison checks their
        // number, order, titles and identifiers, such as "Relocate/relocate" before
        // "Remove/trash".
        QStringList actions;
        for (NotificationAction* action : n.actions())
            actions << action->title() + QLatin1Char('/') + action->identifier();
        EXPECT_EQ(actions, expected[i].actions);
    }
    // Nothing has been acknowledged yet, so this shows that a notification enters the history when
    // it is posted, not when it is put away.
    EXPECT_EQ(center.history().size(), expected.size());
}

// The lambda names each test after its row, for example
// CoreNotifier/CoreNotifierTable.PostsTheNotificationsOfItsRow/FlightNotFound, so a single row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(CoreNotifier, CoreNotifierTable, ::testing::ValuesIn(notifierCases()),
                         [](const ::testing::TestParamInfo<NotifierCase>& info) { return std::string(info.param.name); });

// The action of `notification` whose identifier is `identifier`.
NotificationAction* action(const QSharedPointer<Notification>& notification, const QString& identifier)
{
    for (NotificationAction* a : notification->actions()) {
        if (a->identifier() == identifier)
            return a;
    }
    // Callers use the result at once without a check, so they must ask for an identifier that the
    // notification offers.
    return nullptr;
}

TEST(CoreNotifier, FlightNotFoundActionsEmitWithThePathThenAcknowledge)
{
    // Each action needs its own center and notifier, because triggering one acknowledges the
    // notification and takes it off the live list.
    for (const char* which : {"trash", "relocate"}) {
        SCOPED_TRACE(which);
        NotificationCenter center;
        CoreNotifier notifier(&center);
        QSignalSpy forget(&notifier, &ICoreNotifier::forgetFlight);
        QSignalSpy relocate(&notifier, &ICoreNotifier::relocateFlight);
        notifier.notifyFlightNotFound(QStringLiteral("/f/a.ekvo"));
        ASSERT_EQ(center.notifications().size(), 1);
        // A copy of the shared pointer, not a reference into the list: it keeps the notification
        // alive for the checks made after the center has dropped it.
        QSharedPointer<Notification> notification = center.notifications().first();

        // The signal is emitted while the notification is still live, before it is acknowledged.
        bool ackedWhenEmitted = true;
        // Runs inside the emit, as sender and receiver share a thread. The flag starts as true, so
        // the later check fails both when the signal comes after the acknowledgement and when it
        // never comes.
        auto seen = [&] { ackedWhenEmitted = notification->isAcked(); };
        QObject::connect(&notifier, &ICoreNotifier::forgetFlight, &notifier, seen);
        QObject::connect(&notifier, &ICoreNotifier::relocateFlight, &notifier, seen);
        QSignalSpy acknowledged(notification.data(), &Notification::acknowledged);

        emit action(notification, QString::fromLatin1(which))->triggered();

        // QByteArray compares the text; a bare == on the two char pointers would compare
        // addresses. For "trash", forget must have fired once and relocate not at all.
        QSignalSpy& emitted = QByteArray(which) == "trash" ? forget : relocate;
        QSignalSpy& other = QByteArray(which) == "trash" ? relocate : forget;
        // Asserted because first() on an empty spy is not allowed.
        ASSERT_EQ(emitted.count(), 1);
        EXPECT_EQ(emitted.first().first().toString(), QStringLiteral("/f/a.ekvo"));
        EXPECT_EQ(other.count(), 0);
        EXPECT_FALSE(ackedWhenEmitted);
        EXPECT_TRUE(notification->isAcked());
        EXPECT_EQ(acknowledged.count(), 1);
        EXPECT_TRUE(center.notifications().isEmpty());
    }
}

// The signal must carry the uuid, which appears nowhere in the visible text; "F1" is only the name
// shown. The last argument, true, is what makes the notifier add the "close" action.
TEST(CoreNotifier, CloseWithoutSavingEmitsTheUuidThenAcknowledges)
{
    NotificationCenter center;
    CoreNotifier notifier(&center);
    QSignalSpy close(&notifier, &ICoreNotifier::closeFlightWithoutSaving);
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-7"), QStringLiteral("F1"), QStringLiteral("e"), true);
    ASSERT_EQ(center.notifications().size(), 1);
    QSharedPointer<Notification> notification = center.notifications().first();
    bool ackedWhenEmitted = true;
    QObject::connect(&notifier, &ICoreNotifier::closeFlightWithoutSaving, &notifier,
                     [&] { ackedWhenEmitted = notification->isAcked(); });

    emit action(notification, QStringLiteral("close"))->triggered();
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.first().first().toString(), QStringLiteral("uuid-7"));
    EXPECT_FALSE(ackedWhenEmitted);
    EXPECT_TRUE(center.notifications().isEmpty());
}

// Each close the user tries on a full disk is answered, but the flight's
// earlier answers are not left stacked beside it: the latest one stays, the
// other flights' stay too, and the history keeps every one.
TEST(CoreNotifier, AFlightNotSavedAgainReplacesItsEarlierNotification)
{
    NotificationCenter center;
    CoreNotifier notifier(&center);
    // The live list goes from F1/e1 to F1/e1, F2/e2, then F2/e2, F1/e3 and at last F2/e2, F1/e4.
    // The first call differs from the later uuid-7 ones in its last argument, so a replacement
    // does not depend on that flag.
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-7"), QStringLiteral("F1"), QStringLiteral("e1"), false);
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-8"), QStringLiteral("F2"), QStringLiteral("e2"), true);
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-7"), QStringLiteral("F1"), QStringLiteral("e3"), true);
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-7"), QStringLiteral("F1"), QStringLiteral("e4"), true);

    QStringList live;
    // Keeps the first two lines, name and reason, and so drops the advice that follows when the
    // last argument is true.
    for (const QSharedPointer<Notification>& shown : center.notifications())
        live << shown->data().message().section(QLatin1Char('\n'), 0, 1);
    // One joined string checks count, order and content together: the replacement goes to the end
    // instead of taking the old place. It is turned into a std::string so that googletest prints
    // it readably.
    EXPECT_EQ(live.join(QStringLiteral(" | ")).toStdString(), "F2\ne2 | F1\ne4");
    EXPECT_EQ(center.history().size(), 4);

    // Once the user has put the latest away, the next failure is shown again.
    center.notifications().last()->setAcked(true);
    // Acknowledging e4 leaves only F2 live, so e5 must bring the count back to two. This guards
    // against the notifier still holding on to the notification that was put away.
    notifier.notifyFlightNotSaved(QStringLiteral("uuid-7"), QStringLiteral("F1"), QStringLiteral("e5"), false);
    ASSERT_EQ(center.notifications().size(), 2);
    EXPECT_TRUE(center.notifications().last()->data().message().startsWith(QStringLiteral("F1\ne5")));
}

TEST(CoreNotifier, ImportAndExportActionsEmitWhatWasKnownWhenPosted)
{
    NotificationCenter center;
    CoreNotifier notifier(&center);
    QSignalSpy open(&notifier, &ICoreNotifier::openFlight);
    QSignalSpy file(&notifier, &ICoreNotifier::openReadableFile);

    // Made without a parent so that it can be deleted before its action is triggered; the emitted
    // uuid then cannot come from the flight object.
    FlightDescriptor* flight = importedFlight(nullptr);
    notifier.notifyFlightImported(flight, QString());
    delete flight; // the uuid was copied when the notification was made
    notifier.notifyExportFinished(Tasks::Success, "m", "/out/report.docx", "Report", true);
    ASSERT_EQ(center.notifications().size(), 2);

    emit action(center.notifications().at(0), QStringLiteral("open-flight"))->triggered();
    // Index 1 is still looked up after the first action has run, so opening a flight must leave
    // its notification in the live list, unlike the actions tested above.
    emit action(center.notifications().at(1), QStringLiteral("open-export"))->triggered();
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.first().first().toString(), QStringLiteral("uuid-7"));
    ASSERT_EQ(file.count(), 1);
    EXPECT_EQ(file.first().first().toString(), QStringLiteral("/out/report.docx"));
}

// Calls by name are resolved at run time, so the compiler would not notice a slot being renamed or
// losing its invokable mark; invokeMethod would just return false.
TEST(CoreNotifier, SlotsAreReachableThroughTheInterfaceByName)
{
    NotificationCenter center;
    CoreNotifier notifier(&center);
    ICoreNotifier* asInterface = &notifier;
    // Q_ARG matches types by their spelled name, hence the full korv::Tasks::Result despite the
    // using directive. The call runs directly on this thread, so the notification is there when it
    // returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(asInterface, "notifyFlightDeleted",
                                          Q_ARG(korv::Tasks::Result, Tasks::Success), Q_ARG(QString, "F")));
    ASSERT_EQ(center.notifications().size(), 1);
    EXPECT_EQ(center.notifications().first()->data().title(), QStringLiteral("Flight deleted"));
}

} // namespace
