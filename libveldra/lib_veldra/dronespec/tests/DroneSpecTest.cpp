/*
 * Checks the conversions between drone types and their texts, the Qt meta-object data of the two
 * enums, and the table of drone specs. The parameterised tests cast or parse each case's value and
 * compare it with the text or type beside it. A sender and receiver pair shows that a camera type
 * crosses threads through a queued connection. The database tests share one static table, built on
 * first use, and their fixture destroys it after each test, so no test sees the table of another.
 */
#include <dronespec/DroneSpec.h>
#include <dronespec/DroneSpecDatabase.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMetaType>
#include <QObject>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <vector>

using namespace korv;

namespace {

// A type value and the text both conversions must give for it.
struct TextCase
{
    // Held as an int so that the list can also carry 7 and -1, which match no enumerator and must
    // give an empty text.
    int type;
    const char* text;
};

class DroneSpecTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DroneSpecTextTest, ToStringAndToDisplay)
{
    const auto type = DroneSpecType::Type(GetParam().type);
    EXPECT_EQ(DroneSpec::toString(type), QString::fromLatin1(GetParam().text));
    // No translator is installed: the display text is the same.
    EXPECT_EQ(DroneSpec::toDisplay(type), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Types, DroneSpecTextTest,
                         ::testing::Values(TextCase{0, ""}, TextCase{1, "Tarvo 1"}, TextCase{2, "Tarvo 2"},
                                           TextCase{3, "Tarvo 3"}, TextCase{7, ""}, TextCase{-1, ""}));

struct ParseCase
{
    const char* text;
    DroneSpecType::Type type;
};

class DroneSpecParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DroneSpecParseTest, FromString)
{
    // The comparison is exact. "tarvo 2" differs in case, "Tarvo 2 " has a trailing space and
    // "Tarvo2" lacks its space, so each gives Unknown instead of the nearest type.
    EXPECT_EQ(DroneSpec::fromString(QString::fromLatin1(GetParam().text)), GetParam().type)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, DroneSpecParseTest,
                         ::testing::Values(ParseCase{"Tarvo 1", DroneSpecType::Tarvo1},
                                           ParseCase{"Tarvo 2", DroneSpecType::Tarvo2},
                                           ParseCase{"Tarvo 3", DroneSpecType::Tarvo3},
                                           ParseCase{"tarvo 2", DroneSpecType::Unknown},
                                           ParseCase{"Tarvo 4", DroneSpecType::Unknown},
                                           ParseCase{"Tarvo 2 ", DroneSpecType::Unknown},
                                           ParseCase{"Tarvo2", DroneSpecType::Unknown},
                                           ParseCase{"", DroneSpecType::Unknown}));

TEST(DroneSpecTest, ConstructedSpecs)
{
    const DroneSpec unknown;
    EXPECT_EQ(unknown.type(), DroneSpecType::Unknown);
    EXPECT_EQ(unknown.mainCamera(), CameraType::Unknown);
    EXPECT_EQ(unknown.cameraPositionOnRobot(), QVector3D(0, 0, 0));

    // Giving a type to the constructor fills in no camera: it stays Unknown until the setter runs.
    DroneSpec drone(DroneSpecType::Tarvo1);
    EXPECT_EQ(drone.type(), DroneSpecType::Tarvo1);
    EXPECT_EQ(drone.mainCamera(), CameraType::Unknown);
    drone.setMainCamera(CameraType::Xacti);
    drone.setCameraPositionOnRobot(QVector3D(1, 2, 3));
    EXPECT_EQ(drone.mainCamera(), CameraType::Xacti);
    EXPECT_EQ(drone.cameraPositionOnRobot(), QVector3D(1, 2, 3));
}

TEST(DroneSpecTypeTest, KeysFromTheNamespaceMetaObject)
{
    const QMetaObject& meta = DroneSpecType::staticMetaObject;
    EXPECT_STREQ(meta.className(), "korv::DroneSpecType");
    const QMetaEnum type = QMetaEnum::fromType<DroneSpecType::Type>();
    EXPECT_STREQ(type.name(), "Type");
    // enumeratorOffset is the index of the first enum the meta object itself declares, so Type has
    // to be the first one registered in the namespace.
    EXPECT_EQ(meta.indexOfEnumerator("Type"), meta.enumeratorOffset());
    // Asserted before the loop, which looks at four keys only and would not notice a fifth.
    ASSERT_EQ(type.keyCount(), 4);
    const char* keys[] = {"Unknown", "Tarvo1", "Tarvo2", "Tarvo3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(type.key(i), keys[i]);
        // The values are also the positions, 0 for Unknown up to 3 for Tarvo3, and the integers in
        // the text cases above rely on that.
        EXPECT_EQ(type.value(i), i);
    }
    EXPECT_EQ(QMetaType::fromName("korv::DroneSpecType::Type"), QMetaType::fromType<DroneSpecType::Type>());
}

TEST(CameraTypeTest, EnumOfTheKorvNamespaceMetaObject)
{
    EXPECT_STREQ(korv::staticMetaObject.className(), "korv");
    const int index = korv::staticMetaObject.indexOfEnumerator("CameraType");
    // indexOfEnumerator gives -1 when the name is not registered, so the index is checked before
    // it is used.
    ASSERT_GE(index, 0);
    const QMetaEnum type = korv::staticMetaObject.enumerator(index);
    EXPECT_EQ(type.keyToValue("Unknown"), 0);
    EXPECT_EQ(type.keyToValue("Xacti"), 1);
    EXPECT_EQ(QMetaType::fromName("korv::CameraType"), QMetaType::fromType<CameraType>());
}

// Emits a camera type from whatever thread it is called on.
class CameraSender : public QObject
{
    Q_OBJECT
signals:
    // The argument type is written with its namespace because SIGNAL and SLOT compare signatures
    // as text; the spelling here and in the connect call must agree.
    void sent(korv::CameraType camera);
};

class CameraReceiver : public QObject
{
    Q_OBJECT
public slots:
    void take(korv::CameraType camera)
    {
        received = camera;
        // Kept so that the test can tell which thread ran the slot, not only that it ran.
        thread = QThread::currentThread();
    }

public:
    korv::CameraType received = korv::CameraType::Unknown;
    QThread* thread = nullptr;
};

// Both objects live in the test's thread while the signal is emitted from a worker. The queued
// connection has to copy the argument into an event, which needs the meta type of the enum.
TEST(CameraTypeTest, TravelsThroughAQueuedConnectionByName)
{
    CameraSender sender;
    CameraReceiver receiver;
    // A string-based connection finds the argument type by its registered name.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(sent(korv::CameraType)), &receiver,
                                 SLOT(take(korv::CameraType)), Qt::QueuedConnection));
    std::unique_ptr<QThread> worker(QThread::create([&sender] { emit sender.sent(korv::CameraType::Xacti); }));
    worker->start();
    // Waiting blocks this thread without running its event loop, so the posted event is still
    // pending when the next line looks at the receiver.
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_EQ(receiver.received, korv::CameraType::Unknown); // not delivered before the event loop runs
    // Delivers the pending event here, which is why the slot records this thread and not the
    // worker.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, korv::CameraType::Xacti);
    EXPECT_EQ(receiver.thread, QThread::currentThread());
}

class DroneSpecDatabaseTest : public ::testing::Test
{
protected:
    // Deletes the shared table, so pointers obtained from it must not be used beyond the test that
    // fetched them.
    void TearDown() override { DroneSpecDatabase::destroy(); }
};

// What a lookup must give for one type; the position is compared only when the entry is present.
struct EntryCase
{
    DroneSpecType::Type type;
    bool present;
    QVector3D position;
};

TEST_F(DroneSpecDatabaseTest, Entries)
{
    const EntryCase cases[] = {
        {DroneSpecType::Unknown, false, {}},
        {DroneSpecType::Tarvo1, false, {}},
        {DroneSpecType::Tarvo2, true, QVector3D(0.0f, 0.0f, 0.0f)},
        {DroneSpecType::Tarvo3, true, QVector3D(0.3f, 0.0f, -0.02f)},
        {DroneSpecType::Type(7), false, {}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(int(c.type));
        const DroneSpec* drone = DroneSpecDatabase::get(c.type);
        // Stops the test on a mismatch, because the lines below dereference the pointer whenever
        // it is not null.
        ASSERT_EQ(drone != nullptr, c.present);
        if (!drone)
            continue;
        EXPECT_EQ(drone->type(), c.type);
        EXPECT_EQ(drone->mainCamera(), CameraType::Xacti);
        // Stored as floats: exactly the floats nearest to the decimal values.
        EXPECT_EQ(drone->cameraPositionOnRobot().x(), c.position.x());
        EXPECT_EQ(drone->cameraPositionOnRobot().y(), c.position.y());
        EXPECT_EQ(drone->cameraPositionOnRobot().z(), c.position.z());
    }
}

TEST_F(DroneSpecDatabaseTest, InstanceIsBuiltOnceAndRebuiltAfterDestroy)
{
    DroneSpecDatabase* first = DroneSpecDatabase::instance();
    EXPECT_EQ(DroneSpecDatabase::instance(), first);
    // get hands out the very entry that find returns on the shared instance, not a copy of it.
    EXPECT_EQ(DroneSpecDatabase::get(DroneSpecType::Tarvo3), first->find(DroneSpecType::Tarvo3));

    DroneSpecDatabase::destroy();
    DroneSpecDatabase::destroy(); // a second destroy has nothing to delete

    // Here get itself has to rebuild the table. The result is judged by its values and not by
    // comparing addresses with the first instance, since a new object may land where the deleted
    // one was.
    const DroneSpec* tarvo3 = DroneSpecDatabase::get(DroneSpecType::Tarvo3);
    ASSERT_NE(tarvo3, nullptr);
    EXPECT_EQ(tarvo3->cameraPositionOnRobot(), QVector3D(0.3f, 0.0f, -0.02f));
    ASSERT_NE(DroneSpecDatabase::get(DroneSpecType::Tarvo2), nullptr);
    EXPECT_EQ(DroneSpecDatabase::get(DroneSpecType::Tarvo1), nullptr);
}

// Eight threads ask for the table at the same moment, and all must see the same instance and the
// same entry.
TEST_F(DroneSpecDatabaseTest, FirstUseFromSeveralThreadsBuildsOneTable)
{
    // A race shows up only under some timings, so the first use is repeated, each round starting
    // without a table.
    for (int round = 0; round < 20; ++round) {
        DroneSpecDatabase::destroy();
        // Counts the threads that have arrived; each spins until the count is 8, so that their
        // first calls fall as close together as possible.
        std::atomic<int> ready{0};
        constexpr int threads = 8;
        std::vector<const DroneSpec*> seen(threads, nullptr);
        std::vector<DroneSpecDatabase*> instances(threads, nullptr);
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < threads; ++i) {
            // The index is captured by value because the loop goes on changing it; the rest is
            // captured by reference and has to outlive the worker.
            workers.emplace_back(QThread::create([&, i] {
                ++ready;
                while (ready.load() < threads) {
                }
                // Each thread writes only its own element of vectors that were sized beforehand,
                // so these writes need no lock.
                seen[i] = DroneSpecDatabase::get(DroneSpecType::Tarvo3);
                instances[i] = DroneSpecDatabase::instance();
            }));
            workers.back()->start();
        }
        // All workers must have ended before the vectors are read below.
        for (auto& worker : workers)
            ASSERT_TRUE(worker->wait(10000));
        for (int i = 0; i < threads; ++i) {
            ASSERT_NE(seen[i], nullptr);
            EXPECT_EQ(seen[i], seen[0]);
            EXPECT_EQ(instances[i], instances[0]);
        }
        EXPECT_EQ(DroneSpecDatabase::instance(), instances[0]);
    }
}

} // namespace

#include "DroneSpecTest.moc"
