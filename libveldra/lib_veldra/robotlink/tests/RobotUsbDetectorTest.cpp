// Detection from lists of local addresses, poll after poll, and the polling
// period of the real timer.

#include <robotlink/RobotUsbDetector.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// Overrides the poll to note the time instead of reading the machine's interfaces, and makes the
// address-list step callable, so timing and detection are tested apart. The clock has to be
// started before the detection, since each poll reads it.
class TestDetector : public RobotUsbDetector
{
public:
    using RobotUsbDetector::detectRobotsFromAddresses;

    void detectRobots() override { polls.append(clock.elapsed()); }

    QElapsedTimer clock;
    QList<qint64> polls;
};

QList<QHostAddress> addressesOf(const QStringList& texts)
{
    QList<QHostAddress> addresses;
    for (const QString& text : texts)
        addresses.append(QHostAddress(text));
    return addresses;
}

// One step of the table: the addresses fed in, the signals this poll must raise and the count
// after it. localIp is compared just when a detection is raised.
struct Poll
{
    QStringList addresses;
    QList<int> detected;     // ids of robotDetected
    QString localIp;         // localIp of the one robotDetected, if any
    QList<int> undetected;   // ids of robotUndetected
    int count;
};

} // namespace

TEST(RobotUsbDetector, DetectsPollAfterPoll)
{
    const QList<Poll> polls = {
        {{"10.0.0.5", "fe80::1"}, {}, {}, {}, 0},
        {{"127.0.0.1", "192.168.41.23"}, {0}, "192.168.41.23", {}, 1},
        {{"127.0.0.1", "192.168.41.23"}, {}, {}, {}, 1},
        {{"192.168.41.23", "192.168.41.24"}, {}, {}, {}, 1},
        {{"127.0.0.1", "10.0.0.5"}, {}, {}, {0}, 0},
        {{}, {}, {}, {}, 0},
        {{"192.168.41.24", "192.168.41.23"}, {1}, "192.168.41.24", {}, 1},
        {{"192.168.4.1", "::ffff:192.168.41.7"}, {}, {}, {1}, 0},
        {{"192.168.41.23", "192.168.41.24"}, {2}, "192.168.41.23", {}, 1},
    };
    TestDetector detector;
    QSignalSpy detected(&detector, &IRobotDetector::robotDetected);
    QSignalSpy undetected(&detector, &IRobotDetector::robotUndetected);
    EXPECT_EQ(detector.count(), 0);
    for (int i = 0; i < polls.size(); ++i) {
        SCOPED_TRACE(i);
        const Poll& poll = polls.at(i);
        // Cleared for each row, so the ids collected below belong to this poll alone.
        detected.clear();
        undetected.clear();
        detector.detectRobotsFromAddresses(addressesOf(poll.addresses));
        QList<int> detectedIds;
        for (const QList<QVariant>& args : detected) {
            detectedIds.append(args.at(0).toInt());
            EXPECT_EQ(args.at(1).value<QHostAddress>(), QHostAddress("192.168.41.1"));
            EXPECT_EQ(args.at(2).value<ushort>(), 42424);
            EXPECT_EQ(args.at(3).value<QHostAddress>(), QHostAddress(poll.localIp));
            EXPECT_EQ(args.at(4).value<ushort>(), 42425);
        }
        QList<int> undetectedIds;
        for (const QList<QVariant>& args : undetected)
            undetectedIds.append(args.at(0).toInt());
        EXPECT_EQ(detectedIds, poll.detected);
        EXPECT_EQ(undetectedIds, poll.undetected);
        EXPECT_EQ(detector.count(), poll.count);
    }
}

TEST(RobotUsbDetector, SignalsComeBeforeTheMapChanges)
{
    TestDetector detector;
    QList<int> countsAtSignal;
    // The lambdas run inside the emit, so they see the count as it stands at that moment: still 0
    // on detection and still 1 on loss. A slot that relies on count() sees the state before the
    // change.
    QObject::connect(&detector, &IRobotDetector::robotDetected, [&] { countsAtSignal.append(detector.count()); });
    QObject::connect(&detector, &IRobotDetector::robotUndetected, [&] { countsAtSignal.append(detector.count()); });
    detector.detectRobotsFromAddresses(addressesOf({"192.168.41.23"}));
    detector.detectRobotsFromAddresses({});
    EXPECT_EQ(countsAtSignal, QList<int>({0, 1}));
}

TEST(RobotUsbDetector, FirstPollOnePeriodAfterStart)
{
    EXPECT_EQ(RobotDetectionIntervalMs, 1000);
    TestDetector detector;
    QTest::qWait(50);
    EXPECT_TRUE(detector.polls.isEmpty()) << "idle until started";
    detector.clock.start();
    detector.startDetection();
    // 900 ms is short of the 1000 ms period, so a poll made at once on start would show up here.
    QTest::qWait(900);
    EXPECT_TRUE(detector.polls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return detector.polls.size() >= 2; }, 5000));
    // The clock starts just before the timer, so a timer that keeps its period cannot give less
    // than 1000 and 2000 ms. A coarse Qt timer may fire 5% early, at about 950 ms, and would fail
    // this.
    EXPECT_GE(detector.polls.at(0), 1000);
    EXPECT_GE(detector.polls.at(1), 2000);
}
