/*
 * Checks the notification models against a real centre: list, single notification, actions and
 * history. Most tests add notifications to a centre, build a model over it, then acknowledge or
 * delete and compare the rows, roles and signals. Many keep a QAbstractItemModelTester on the
 * model, which checks the item model contract at each change. Roles are often written as plain
 * numbers, so renumbering an enum makes the tests fail. The helper classes open protected members
 * to reach cases that the public interface refuses.
 */
#include <notifymodel/NotificationActionListModel.h>
#include <notifymodel/NotificationActionModel.h>
#include <notifymodel/NotificationHistoryModel.h>
#include <notifymodel/NotificationListModel.h>
#include <notifymodel/NotificationModel.h>

#include <notifications/NotificationCenter.h>

#include <veldratest/LogCapture.h>
#include <veldratest/QtPrinters.h>

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

// The message is built from the title: "error" gives "about error". The last argument asks for the
// notification to be recorded in the history; the history tests pass false to leave one out.
QSharedPointer<Notification> note(const QString& title, int level)
{
    return Notification::event(title, "about " + title, NotificationData::Level(level), Time(), true);
}

/// The list model with its slots opened, to feed it notifications that no
/// centre holds.
class OpenListModel : public NotificationListModel
{
public:
    using NotificationListModel::addNotification;
    using NotificationListModel::createIndex;
    using NotificationListModel::NotificationListModel;
    using NotificationListModel::removeNotification;
};

/// The history model, able to make indexes of rows it does not have.
class OpenHistoryModel : public NotificationHistoryModel
{
public:
    using NotificationHistoryModel::createIndex;
    using NotificationHistoryModel::NotificationHistoryModel;
};

// Column 0 is the only one in the list models. A row that does not exist gives an invalid index.
QModelIndex row(const QAbstractItemModel& model, int r)
{
    return model.index(r, 0);
}

} // namespace

// --- list of live notifications ---------------------------------------------

class NotificationList : public ::testing::Test
{
protected:
    // New for each test, and destroyed after the models, which are locals of the test bodies.
    NotificationCenter centre;
};

// Walks one model through three additions and three acknowledgements, comparing the count, the
// worst level and the signals after each step.
TEST_F(NotificationList, FollowsTheCentreWithWorstLevelAndSignalOrder)
{
    NotificationListModel model(&centre);
    // Fatal mode ends the run at the first breach of the model contract, such as rows changed
    // without the begin and end calls.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both lambdas write to one list, so it records the order between the two signals, which two
    // separate spies would not show.
    QStringList events;
    QObject::connect(&model, &NotificationListModel::countChanged, [&] { events << "count"; });
    QObject::connect(&model, &NotificationListModel::levelChanged, [&] { events << "level"; });

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int count;
        int worstLevel;
    };
    // Kept here by shared pointer so that the later steps can acknowledge each one.
    const auto advisory = note("advisory", 1);
    const auto error = note("error", 4);
    const auto information = note("information", 0);
    // The worst level is the maximum of what is left: 1, then max(1, 4) = 4, still 4 with a 0
    // added. Acknowledging the 4 leaves max(1, 0) = 1, then 0, and 0 again for the empty list.
    const Step steps[] = {
        {"empty", [] {}, 0, 0},
        {"level 1 added", [&] { centre.add(advisory); }, 1, 1},
        {"level 4 added", [&] { centre.add(error); }, 2, 4},
        {"level 0 added", [&] { centre.add(information); }, 3, 4},
        {"level 4 acknowledged", [&] { error->setAcked(true); }, 2, 1},
        {"level 1 acknowledged", [&] { advisory->setAcked(true); }, 1, 0},
        {"level 0 acknowledged", [&] { information->setAcked(true); }, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before the step, so that the list holds only what this step emits.
        events.clear();
        step.act();
        EXPECT_EQ(model.count(), step.count);
        EXPECT_EQ(model.rowCount(), step.count);
        EXPECT_EQ(model.worstLevel(), step.worstLevel);
        // Reads through the property as well, which is the way QML gets the value.
        EXPECT_EQ(model.property("worstLevel").toInt(), step.worstLevel);
        // Both signals on every change of the rows, even when the level stays.
        EXPECT_EQ(events, step.count == 0 && QString(step.what) == "empty" ? QStringList()
                                                                            : QStringList({"count", "level"}));
    }
}

// Notifications added before the model exists must appear in the order of the centre, and later
// ones after them.
TEST_F(NotificationList, StartsFromTheCentresLiveNotificationsInOrder)
{
    const auto first = note("first", 2);
    const auto second = note("second", 5);
    centre.add(first);
    centre.add(second);
    NotificationListModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(row(model, 0), NotificationListModel::TitleRole).toString(), "first");
    EXPECT_EQ(model.data(row(model, 1), NotificationListModel::TitleRole).toString(), "second");
    // The maximum of 2 and 5, although the signals for these two were sent before the model
    // existed.
    EXPECT_EQ(model.worstLevel(), 5);

    // An arrival after construction comes by signal and lands at the end, row 2.
    const auto third = note("third", 1);
    centre.add(third);
    EXPECT_EQ(model.data(row(model, 2), NotificationListModel::TitleRole).toString(), "third");
    // Rows are found by notification, wherever they are.
    first->setAcked(true);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(row(model, 0), NotificationListModel::TitleRole).toString(), "second");
}

// Pins the role numbers and names, the value behind each role, and the empty answers outside them.
TEST_F(NotificationList, RolesAndEmptyValues)
{
    const auto notification = note("Flight not found", 4);
    // Must come before the model is built: a row model takes its actions at construction and would
    // miss a later one.
    NotificationAction* relocate = notification->addAction("Relocate", "relocate");
    centre.add(notification);
    OpenListModel model(&centre);

    // Qt::UserRole is 256, so the first role is 257 and the rest count up from it.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"},
                                                         {258, "title"},
                                                         {259, "message"},
                                                         {260, "level"},
                                                         {261, "actions"}}));
    const QModelIndex index = row(model, 0);
    auto* rowModel = model.data(index, 257).value<NotificationModel*>();
    ASSERT_NE(rowModel, nullptr);
    // The parent matters for ownership: the row models go when the list model goes.
    EXPECT_EQ(rowModel->parent(), &model);
    EXPECT_EQ(rowModel->notification(), notification.data());
    EXPECT_EQ(model.data(index, 258), QVariant("Flight not found"));
    EXPECT_EQ(model.data(index, 259), QVariant("about Flight not found"));
    EXPECT_EQ(model.data(index, 260), QVariant(4));
    auto* actions = model.data(index, 261).value<NotificationActionListModel*>();
    ASSERT_NE(actions, nullptr);
    // The role and the row model's own accessor must give the same object, not a second list of
    // the same actions.
    EXPECT_EQ(actions, rowModel->actions());
    EXPECT_EQ(actions->parent(), rowModel);
    ASSERT_EQ(actions->rowCount(), 1);
    EXPECT_EQ(actions->data(actions->index(0, 0), 257).value<NotificationActionModel*>()->action(), relocate);

    // Rows out of range, and roles other than the table's, give nothing.
    const QModelIndex outside[] = {QModelIndex(), model.index(-1, 0), model.index(1, 0),
                                   model.createIndex(-1, 0), model.createIndex(1, 0)};
    // model.index refuses rows outside the count, so createIndex is needed to make an index that
    // counts as valid but has row 1 of a one-row list. That one reaches the upper bound check in
    // data.
    for (const QModelIndex& bad : outside)
        for (int role = 257; role <= 261; ++role)
            EXPECT_FALSE(model.data(bad, role).isValid()) << bad.row() << " " << role;
    // 256 and 262 lie just outside the range 257 to 261, so a shift by one at either end shows up.
    for (int role : {0, int(Qt::DisplayRole), int(Qt::EditRole), 256, 262})
        EXPECT_FALSE(model.data(index, role).isValid()) << role;
}

// A removal that matches no row must leave the rows alone and emit nothing, since views would
// otherwise refresh for no change.
TEST_F(NotificationList, RemovingWhatHasNoRowChangesNothing)
{
    const auto shown = note("shown", 3);
    centre.add(shown);
    OpenListModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy count_changed(&model, &NotificationListModel::countChanged);
    QSignalSpy level_changed(&model, &NotificationListModel::levelChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Level 5 is above the listed 3, but the centre never gets this notification, so no row is
    // over it.
    const auto stranger = note("stranger", 5);
    model.removeNotification(stranger.data());
    model.removeNotification(nullptr);
    EXPECT_EQ(model.rowCount(), 1);
    // The counts cannot be negative, so a sum of 0 means that none of the three signals was sent.
    EXPECT_EQ(count_changed.count() + level_changed.count() + removed.count(), 0);
}

// Without a centre there is nothing to connect to, and the model must still answer each query.
TEST_F(NotificationList, NullCentreGivesAnEmptyInertModel)
{
    NotificationListModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.worstLevel(), 0);
    // An empty model gives an invalid index for row 0, and data turns that into an invalid value.
    EXPECT_FALSE(model.data(model.index(0, 0), 258).isValid());
}

// Follows the whole loop: row model to notification, notification to centre, centre back to the
// list, which drops the row.
TEST_F(NotificationList, AckThroughTheRowModelRemovesTheRow)
{
    const auto notification = note("Map data not found", 4);
    centre.add(notification);
    NotificationListModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A guarded pointer, because the object is deleted during the test; a plain one could not show
    // that.
    QPointer<NotificationModel> rowModel = model.data(row(model, 0), 257).value<NotificationModel*>();
    ASSERT_TRUE(rowModel);
    // The row model is deleted inside this call, so from here on only the guarded pointer may be
    // looked at.
    rowModel->ack();
    EXPECT_TRUE(notification->isAcked());
    EXPECT_EQ(model.rowCount(), 0);
    // The row model is deleted with its row.
    EXPECT_FALSE(rowModel);
}

// Acknowledging everything empties both the model and the centre's live list, but not the record
// of what arrived.
TEST_F(NotificationList, AckAllEmptiesTheListAndKeepsTheHistory)
{
    // Kept by the test so that each can still be asked whether it was acknowledged after it has
    // left the centre.
    const QList<QSharedPointer<Notification>> notes{note("Flight imported", 0), note("Export failed", 4),
                                                    note("Drone connected", 1)};
    for (const auto& notification : notes)
        centre.add(notification);
    NotificationListModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 3);
    // Taken before ackAll and compared afterwards, so the test does not depend on how many entries
    // the centre records.
    const qsizetype recorded = centre.history().size();
    model.ackAll();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(centre.notifications().isEmpty());
    for (const auto& notification : notes)
        EXPECT_TRUE(notification->isAcked());
    EXPECT_EQ(centre.history().size(), recorded);
    // A later list starts empty.
    NotificationListModel later(&centre);
    EXPECT_EQ(later.rowCount(), 0);
    // On an empty list the copy has no rows, so the call does nothing.
    model.ackAll();
}

// Covers the case where a notification is destroyed without the list being told: the row stays,
// and its models answer with empty values.
TEST_F(NotificationList, ANotificationDeletedFirstLeavesARowReadingEmptyValues)
{
    // No centre here, because it would keep its own reference to the notification and so prevent
    // the deletion below.
    OpenListModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto doomed = note("doomed", 5);
    NotificationAction* action = doomed->addAction("Open flight", "open");
    const auto kept = note("kept", 2);
    // The slot is called directly, since no centre is there to send the signal.
    model.addNotification(doomed.data());
    model.addNotification(kept.data());
    auto* rowModel = model.data(row(model, 0), 257).value<NotificationModel*>();
    auto* actionModel =
        rowModel->actions()->data(rowModel->actions()->index(0, 0), 257).value<NotificationActionModel*>();
    ASSERT_NE(actionModel, nullptr);
    QSignalSpy triggered(action, &NotificationAction::triggered);
    // Shows that the trigger works while the action exists, so the silent call after the deletion
    // means something.
    actionModel->trigger();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(model.worstLevel(), 5);

    doomed.reset(); // nobody else holds it: deleted, with its actions
    // Still two rows: the guarded pointer clears itself, but no removal signal reached the model.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(rowModel->notification(), nullptr);
    EXPECT_EQ(rowModel->title(), "");
    EXPECT_EQ(rowModel->message(), "");
    EXPECT_EQ(rowModel->level(), NotificationModel::Information);
    EXPECT_EQ(rowModel->date(), "");
    rowModel->ack();
    // A valid value holding an empty string, unlike the invalid value for a row whose own model is
    // gone.
    EXPECT_EQ(model.data(row(model, 0), 258), QVariant(QString()));
    EXPECT_EQ(model.data(row(model, 0), 260), QVariant(0));
    // The orphaned row now counts as Information, so the result falls from 5 to max(0, 2) = 2.
    EXPECT_EQ(model.worstLevel(), 2);

    EXPECT_EQ(actionModel->action(), nullptr);
    EXPECT_EQ(actionModel->title(), "");
    EXPECT_EQ(actionModel->icon(), "");
    // With the action gone the call must return without emitting.
    actionModel->trigger();

    // A null pointer never matches the row whose notification is gone.
    model.removeNotification(nullptr);
    EXPECT_EQ(model.rowCount(), 2);
    // The search passes over row 0, whose notification reads null, and finds the match in row 1.
    model.removeNotification(kept.data());
    EXPECT_EQ(model.rowCount(), 1);
}

// Here the row model itself is deleted, not the notification. The row remains, reads as an invalid
// value, and leaves a debug message.
TEST_F(NotificationList, ARowWhoseModelIsGoneReadsEmptyAndSaysSo)
{
    const auto notification = note("lost", 4);
    centre.add(notification);
    NotificationListModel model(&centre);
    // Deleting the object clears the guarded pointer in the row without removing the row.
    delete model.data(row(model, 0), 257).value<NotificationModel*>();

    // Starts after the deletion, just ahead of the one read whose message is counted.
    veldratest::LogCapture log;
    EXPECT_FALSE(model.data(row(model, 0), 258).isValid());
    EXPECT_EQ(log.find(QtDebugMsg, "Warning no notification model found").size(), 1);
    EXPECT_EQ(log.entries().value(0).category, "notifymodel.default");
    // The level 4 no longer counts, because worstLevel skips rows without a model.
    EXPECT_EQ(model.worstLevel(), 0);
    notification->setAcked(true);
    EXPECT_EQ(model.rowCount(), 1); // no model to find it by
}

// --- one notification and its actions -----------------------------------------

TEST(NotificationModel, ReadsTheNotificationAtEveryRead)
{
    // Used without a list or a centre: the shared pointer here keeps the notification alive for
    // the model, which does not own it.
    const auto notification = note("Could not open flight", 4);
    NotificationModel model(notification.data());
    EXPECT_EQ(model.title(), "Could not open flight");
    EXPECT_EQ(model.message(), "about Could not open flight");
    EXPECT_EQ(model.level(), NotificationModel::Error);
    EXPECT_EQ(model.date(), notification->data().dateTime().toString("hh:mm:ss"));
    // Read by property name, which also needs Levels to be known to the meta-object system.
    EXPECT_EQ(model.property("level").value<NotificationModel::Levels>(), NotificationModel::Error);
    EXPECT_EQ(model.property("title").toString(), "Could not open flight");
    // The notification had no actions, and the model still offers an empty list, not a null
    // pointer.
    EXPECT_EQ(model.actions()->rowCount(), 0);

    // QML uses the enum by its key names, so these are part of the interface: a renamed key would
    // break the QML that names it.
    const QMetaEnum levels = QMetaEnum::fromType<NotificationModel::Levels>();
    EXPECT_STREQ(levels.name(), "Levels");
    const char* names[] = {"Information", "Advisory", "Caution", "Warning", "Error", "Critical"};
    ASSERT_EQ(levels.keyCount(), 6);
    // Looks each number up by value, so 0 must be Information and 5 Critical, with no gap or swap
    // between.
    for (int level = 0; level < 6; ++level) {
        EXPECT_STREQ(levels.valueToKey(level), names[level]);
        EXPECT_EQ(level, int(NotificationData::Level(level)));
    }
}

// Two entries with different dates and the same time must read alike.
TEST(NotificationModel, DateShowsOnlyTheTimeOfDay)
{
    NotificationCenter centre;
    NotificationHistoryModel history(&centre);
    // Single digits on purpose: 7, 5 and 9 must be padded to "07:05:09".
    const QTime time(7, 5, 9);
    // Fed straight into the slot, because the helper above gives no control over the date and
    // time.
    history.addNotification(NotificationData("a", "", NotificationData::Advisory, QDateTime(QDate(2026, 1, 2), time)));
    history.addNotification(NotificationData("b", "", NotificationData::Advisory, QDateTime(QDate(2027, 6, 30), time)));
    EXPECT_EQ(history.data(row(history, 0), 257), QVariant("07:05:09"));
    EXPECT_EQ(history.data(row(history, 1), 257), QVariant("07:05:09"));
}

// Covers the rows, the single column, triggering, index bounds and later additions of the action
// list.
TEST(NotificationActions, OneColumnOfActionModels)
{
    const auto notification = note("Firmware", 0);
    NotificationAction* x = notification->addAction("Do x", "x");
    NotificationAction* update = notification->addAction("Update", "update");
    NotificationActionListModel model(notification.data());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "modelData"}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    // columnCount ignores its parent, so it answers 1 even below an item, where rowCount gives 0.
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 1);
    auto* first = model.data(model.index(0, 0), 257).value<NotificationActionModel*>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &model);
    EXPECT_EQ(first->action(), x);
    EXPECT_EQ(first->title(), "Do x");
    // The icon comes from the identifier "x", not from the title "Do x".
    EXPECT_EQ(first->icon(), "qrc:/icons/x.png");
    EXPECT_EQ(first->property("icon").toString(), "qrc:/icons/x.png");
    EXPECT_EQ(model.data(model.index(1, 0), 257).value<NotificationActionModel*>()->action(), update);

    QSignalSpy triggered(x, &NotificationAction::triggered);
    // The second spy shows that triggering one row leaves the other action alone.
    QSignalSpy other(update, &NotificationAction::triggered);
    first->trigger();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(other.count(), 0);

    // Indexes inside the counts only; no parents, no children.
    EXPECT_FALSE(model.index(2, 0).isValid());
    // Column 1 is the first one past the single column.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    // A valid parent is refused even for row 0, because items have no children.
    EXPECT_FALSE(model.index(0, 0, model.index(0, 0)).isValid());
    EXPECT_FALSE(model.parent(model.index(1, 0)).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.data(model.index(0, 0), 258).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), 257).isValid());

    // Filling it later, with the tester watching.
    auto* later = new NotificationAction("Later", "later", notification.data());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The same action is added twice and gets a row each time: duplicates are not filtered, so 2 +
    // 2 = 4 rows.
    model.addAction(later);
    model.addAction(later);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(model.rowCount(), 4);
    // The last addition is at the end, row 3.
    EXPECT_EQ(model.data(model.index(3, 0), 257).value<NotificationActionModel*>()->icon(), "qrc:/icons/later.png");
}

// The same case as for the list: the row stays without its model, and a read gives an invalid
// value and one debug message.
TEST(NotificationActions, ARowWhoseModelIsGoneReadsEmptyAndSaysSo)
{
    const auto notification = note("n", 0);
    notification->addAction("A", "a");
    NotificationActionListModel model(notification.data());
    delete model.data(model.index(0, 0), 257).value<NotificationActionModel*>();
    veldratest::LogCapture log;
    EXPECT_FALSE(model.data(model.index(0, 0), 257).isValid());
    EXPECT_EQ(log.find(QtDebugMsg, "Warning no notification action model found").size(), 1);
}

// --- history --------------------------------------------------------------------

TEST(NotificationHistory, NewestFirstWithItsCounter)
{
    // The notifications are added before the model is built, so the rows come from the recorded
    // history and not from signals.
    NotificationCenter centre;
    for (const char* title : {"one", "two", "three"})
        centre.add(note(title, 1));
    NotificationHistoryModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.count(), 3);
    // 259 is the title role here, while in the list model the same number is the message.
    EXPECT_EQ(model.data(row(model, 0), 259), QVariant("three"));
    EXPECT_EQ(model.data(row(model, 1), 259), QVariant("two"));
    EXPECT_EQ(model.data(row(model, 2), 259), QVariant("one"));
    // Entries recorded before the model existed count as new as well.
    EXPECT_EQ(model.newNotifications(), 3u);
    EXPECT_EQ(model.property("newNotifications").toUInt(), 3u);

    QSignalSpy news(&model, &NotificationHistoryModel::newNotificationsChanged);
    model.resetNew();
    EXPECT_EQ(model.newNotifications(), 0u);
    EXPECT_EQ(news.count(), 1);
    // The counter is already 0, so this second reset emits nothing and the spy stays at 1.
    model.resetNew();
    EXPECT_EQ(news.count(), 1);

    model.setNewNotification(0);
    EXPECT_EQ(news.count(), 1);
    // The counter is set independently of the rows: 7 is accepted although there are only three.
    model.setNewNotification(7);
    EXPECT_EQ(news.count(), 2);
    model.setNewNotification(7);
    EXPECT_EQ(news.count(), 2);
    EXPECT_EQ(model.newNotifications(), 7u);
}

// Arrivals by signal must enter at row 0, and each must send its two signals in a fixed order.
TEST(NotificationHistory, GrowsAtTheTopWithSignalsInOrder)
{
    NotificationCenter centre;
    NotificationHistoryModel model(&centre);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList events;
    QObject::connect(&model, &NotificationHistoryModel::countChanged, [&] { events << "count"; });
    QObject::connect(&model, &NotificationHistoryModel::newNotificationsChanged, [&] { events << "new"; });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // The index is both title and level, so one number checks both roles of the new top row.
    for (int i = 0; i < 5; ++i) {
        const auto notification = note(QString::number(i), i);
        centre.add(notification);
        // The arguments of rowsInserted are parent, first and last, so entry 1 is the first
        // inserted row.
        EXPECT_EQ(inserted.constLast().at(1).toInt(), 0);
        EXPECT_EQ(model.data(row(model, 0), 259), QVariant(QString::number(i)));
        EXPECT_EQ(model.data(row(model, 0), 258), QVariant(i));
        notification->setAcked(true); // leaves the live list, never the history
    }
    // Five arrivals, five pairs: the counter's signal comes before the count's. The
    // acknowledgements in the loop add none.
    EXPECT_EQ(events, QStringList({"new", "count", "new", "count", "new", "count", "new", "count", "new", "count"}));
    EXPECT_EQ(model.count(), 5);
    EXPECT_EQ(model.newNotifications(), 5u);

    // A notification that asks not to be recorded stays out.
    centre.add(Notification::event("quiet", "", NotificationData::Information, Time(), false));
    // The centre leaves it out of its history and sends no history signal for it, so the model
    // keeps its five rows.
    EXPECT_EQ(model.count(), 5);
}

// Pins the role numbers of the history, which differ in order from those of the list model.
TEST(NotificationHistory, RolesAndEmptyValues)
{
    NotificationCenter centre;
    OpenHistoryModel model(&centre);
    // Each part is at or near its upper end, so a 12-hour format or a swapped field would show.
    const QDateTime when(QDate(2026, 3, 4), QTime(23, 59, 58));
    model.addNotification(NotificationData("Title", "Message", NotificationData::Caution, when));
    EXPECT_EQ(model.roleNames(),
              (QHash<int, QByteArray>{{257, "date"}, {258, "level"}, {259, "title"}, {260, "message"}}));
    const QModelIndex index = row(model, 0);
    EXPECT_EQ(model.data(index, 257), QVariant("23:59:58"));
    // The level is given as a plain number; Caution is 2.
    EXPECT_EQ(model.data(index, 258), QVariant(2));
    EXPECT_EQ(model.data(index, 259), QVariant("Title"));
    EXPECT_EQ(model.data(index, 260), QVariant("Message"));
    // 256 and 261 are the neighbours of the range 257 to 260.
    for (int role : {0, int(Qt::DisplayRole), 256, 261})
        EXPECT_FALSE(model.data(index, role).isValid()) << role;
    // The last index is valid as an object but points past the only row, so only the bounds check
    // in data can refuse it.
    for (const QModelIndex& bad : {QModelIndex(), model.index(1, 0), model.createIndex(-1, 0), model.createIndex(1, 0)})
        EXPECT_FALSE(model.data(bad, 259).isValid()) << bad.row();
}

// A missing centre leaves the history empty with its counter at 0, and is reported once.
TEST(NotificationHistory, NullCentreGivesAnEmptyModel)
{
    // Must exist before the model, because the warning is written in the constructor.
    veldratest::LogCapture log;
    NotificationHistoryModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.newNotifications(), 0u);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
}
