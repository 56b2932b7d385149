// The logbook download client against a drone's logbook family on a second
// protocol stack, joined by a byte pipe; the test plays the drone and
// answers the requests it collected, one at a time.

#include <logbookfetch/LogbookClient.h>

#include <TwoStacks.h>

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>

#include <algorithm>

using kelnettest::TwoStacks;
using kelserviceqt::LogbookClient;

namespace {

using Flights = QList<LogbookClient::VersionedUid>;

// Builds predictable entries: index 3 gives "flight-0003" with version 4. Versions run from 1 to 7
// and start over, so neighbouring entries differ in both fields and a mixed-up order or version
// shows when lists are compared.
Flights flightsNamed(int count, const QString& prefix = "flight")
{
    Flights flights;
    for (int i = 0; i < count; ++i)
        flights.append({QString("%1-%2").arg(prefix).arg(i, 4, 10, QChar('0')), quint16(i % 7 + 1)});
    return flights;
}

// Both stacks, the client on the application side and the drone's logbook
// on the other, which records every request for the test to answer.
class LogbookClientTest : public ::testing::Test
{
protected:
    // Keeps what the drone side receives. The header of the latest request, of either kind, is
    // stored because the answers are sent as replies to it.
    LogbookClientTest()
    {
        stacks.app.dispatcher.addFamily(&appFamily);
        stacks.drone.dispatcher.addFamily(&droneFamily);
        QObject::connect(&droneFamily, &lgbk::LogbookFamily::getFlightListReceived,
                         [this](const lgbk::GetFlightList& request, const kelnetqt::Header& header) {
                             pageRequests.append(request);
                             requestHeader = header;
                         });
        QObject::connect(&droneFamily, &lgbk::LogbookFamily::getFlightReceived,
                         [this](const lgbk::GetFlight& request, const kelnetqt::Header& header) {
                             flightRequests.append(request.uid().value().value());
                             requestHeader = header;
                             // Measured on arrival of a request. With 32 requests and none
                             // answered it gives 32; when the first answer brings request 33,
                             // `answered` is already 1, so 33 - 1 is again 32.
                             maxOutstanding = std::max(maxOutstanding, int(flightRequests.size() - answered));
                         });
    }

    QList<quint32> askedOffsets() const
    {
        QList<quint32> offsets;
        for (const lgbk::GetFlightList& request : pageRequests)
            offsets.append(request.offset());
        return offsets;
    }

    // Sends a page of `logbook` from `offset`, at most 512 entries, naming `answerOffset`.
    void answerPage(const Flights& logbook, quint32 offset, int count = -1, qint64 answerOffset = -1)
    {
        // The total is the size of the whole logbook even when `count` sends fewer entries; this
        // is how a test makes a page look incomplete.
        lgbk::FlightList page(quint32(logbook.size()), answerOffset < 0 ? offset : quint32(answerOffset), {});
        // Without `count` the page stops at the end of the logbook: offset 1024 of 1100 gives
        // min(1536, 1100), so 76 entries. An explicit `count` is not clamped, and the caller must
        // keep offset + count within the logbook.
        const int end = count < 0 ? std::min(int(offset) + 512, int(logbook.size())) : int(offset) + count;
        for (int i = int(offset); i < end; ++i)
            page.editFlights().append(lgbk::VersionedUid(lgbk::FlightUid(logbook[i].uid), logbook[i].version));
        droneFamily.sendFlightList(page, kelnettest::Stack::PlainHeaderId, TwoStacks::replyTo(requestHeader));
    }

    // Answers every listing request as the drone's logbook would.
    void answerAllPages(const Flights& logbook)
    {
        // The size is read again on every round because answering a page can append the next
        // request. The loop starts from the first recorded request, so those of an earlier
        // download are answered again unless the test cleared the list.
        for (int served = 0; served < pageRequests.size(); ++served)
            answerPage(logbook, pageRequests[served].offset());
    }

    void answerFlight(const QString& uid, quint16 version = 1)
    {
        droneFamily.sendFlight(lgbk::Flight(lgbk::FlightUid(uid), version, QString(R"({"uid":"%1"})").arg(uid)),
                               kelnettest::Stack::PlainHeaderId, TwoStacks::replyTo(requestHeader));
    }

    // Answers flight requests in the order they came until none is left.
    void answerAllFlights()
    {
        // The list grows while it is worked through, as an answer lets the client send further
        // requests. `answered` is raised before the answer goes out, which the count of
        // outstanding requests relies on.
        while (answered < flightRequests.size())
            answerFlight(flightRequests[answered++]);
    }

    TwoStacks stacks;
    lgbk::LogbookFamily appFamily;
    lgbk::LogbookFamily droneFamily;
    // The declaration order matters: the client connects to appFamily in its constructor, and the
    // spies need a constructed client.
    LogbookClient client{&appFamily, kelnettest::Stack::PlainHeaderId};
    QSignalSpy received{&client, &LogbookClient::flightReceived};
    QSignalSpy finished{&client, &LogbookClient::finished};
    QList<lgbk::GetFlightList> pageRequests;
    QStringList flightRequests;
    kelnetqt::Header requestHeader;
    // Both the number of flight requests answered by answerAllFlights and the index of the next
    // one; a direct answerFlight leaves it alone.
    int answered = 0;
    int maxOutstanding = 0;
};

} // namespace

TEST_F(LogbookClientTest, WholeLogbookInPagesAndParallelRequests)
{
    // 1100 entries make two full pages of 512 and a last one of 76, and far more flights than the
    // 32 allowed in parallel.
    const Flights logbook = flightsNamed(1100);
    int filterCalls = 0;
    client.setFlightFilterCallback([&](const Flights& listed) {
        ++filterCalls;
        EXPECT_EQ(listed, logbook);
        return listed;
    });
    ASSERT_TRUE(client.start());
    ASSERT_EQ(pageRequests.size(), 1);
    const lgbk::GetFlightList& first = pageRequests.first();
    EXPECT_EQ(first.limit(), 512u);
    // The three flags that the client sets, idle, flight and hand held, together give 0x07.
    EXPECT_EQ(first.flags().flags(), 0x07);
    EXPECT_TRUE(first.filter().value().isEmpty());
    EXPECT_EQ(first.toBinary(nullptr).size(), 11);

    answerAllPages(logbook);
    EXPECT_EQ(askedOffsets(), QList<quint32>({0, 512, 1024}));
    EXPECT_EQ(filterCalls, 1);
    EXPECT_EQ(flightRequests.size(), 32) << "the first 32 requests go out at once";
    // The listing is over but the client is in FetchingFlights, which still counts as running; the
    // page count below shows that the refused start sent nothing.
    EXPECT_FALSE(client.start()) << "no second download while one runs";
    EXPECT_EQ(pageRequests.size(), 3);

    answerAllFlights();
    EXPECT_EQ(maxOutstanding, 32);
    EXPECT_EQ(flightRequests.size(), 1100);
    ASSERT_EQ(received.size(), 1100);
    EXPECT_EQ(received.at(0).at(0).toString(), logbook[0].uid);
    EXPECT_EQ(received.at(1099).at(2).toString(), QString(R"({"uid":"%1"})").arg(logbook[1099].uid));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(client.hasFinished());

    // Late answers change nothing once finished; a new start lists again from 0.
    answerFlight(logbook[0].uid);
    answerPage(logbook, 0);
    EXPECT_EQ(received.size(), 1100);
    EXPECT_EQ(finished.size(), 1);
    // Finished is a state from which start is accepted, and leaving it makes hasFinished false
    // again.
    ASSERT_TRUE(client.start());
    EXPECT_EQ(askedOffsets().last(), 0u);
    EXPECT_FALSE(client.hasFinished());
}

TEST_F(LogbookClientTest, NextOffsetComesFromTheAnswer)
{
    client.start();
    // Five entries named as starting at 10, although 0 was asked: the next offset is 10 + 5 = 15,
    // which is below the total of 100 and beyond the asked 0, so the listing goes on there.
    answerPage(flightsNamed(100), 10, 5);
    EXPECT_EQ(askedOffsets(), QList<quint32>({0, 15}));
}

TEST_F(LogbookClientTest, EmptyLogbook)
{
    int filterCalls = 0;
    client.setFlightFilterCallback([&](const Flights& listed) {
        ++filterCalls;
        EXPECT_TRUE(listed.isEmpty());
        return listed;
    });
    client.start();
    // Total 0 and no entries: the next offset 0 is not below 0, so the listing ends normally. The
    // filter still runs once, and with nothing queued the client goes through fetching to Finished
    // within this one answer.
    answerPage({}, 0);
    EXPECT_EQ(filterCalls, 1);
    EXPECT_TRUE(flightRequests.isEmpty());
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(LogbookClientTest, FilterKeepsSomeOrNothing)
{
    // Keeps the entries with index 3 and 4, so two of the ten flights are requested.
    client.setFlightFilterCallback([](const Flights& listed) { return listed.mid(3, 2); });
    client.start();
    const Flights logbook = flightsNamed(10);
    answerAllPages(logbook);
    EXPECT_EQ(flightRequests, QStringList({logbook[3].uid, logbook[4].uid}));
    answerAllFlights();
    EXPECT_EQ(finished.size(), 1);

    client.setFlightFilterCallback([](const Flights&) { return Flights(); });
    ASSERT_TRUE(client.start());
    // The request of the first download is still recorded, so two pages are sent. The first ends
    // the listing and, with everything filtered out, the download; the second finds the client in
    // Finished and is ignored.
    answerAllPages(logbook);
    EXPECT_EQ(flightRequests.size(), 2) << "nothing asked";
    EXPECT_EQ(finished.size(), 2);
}

// The queue keeps both entries of the repeated uid and all three requests go out, but the pending
// set holds two uids. Two answers therefore empty it and finish the download, and the third answer
// comes too late to be emitted.
TEST_F(LogbookClientTest, UidListedTwice)
{
    Flights logbook = flightsNamed(2);
    logbook.append(logbook[0]);
    client.start();
    answerAllPages(logbook);
    EXPECT_EQ(flightRequests, QStringList({logbook[0].uid, logbook[1].uid, logbook[0].uid}));
    answerFlight(logbook[0].uid);
    answerFlight(logbook[1].uid);
    EXPECT_EQ(finished.size(), 1) << "the pending set counts the uid once";
    answerFlight(logbook[0].uid);
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(LogbookClientTest, UnsolicitedFlightDropped)
{
    const Flights logbook = flightsNamed(2);
    client.start();
    answerAllPages(logbook);
    {
        veldratest::LogCapture log;
        answerFlight("never-asked");
        EXPECT_EQ(log.find(QtDebugMsg, "Flight \"never-asked\" was not asked for").size(), 1);
    }
    EXPECT_TRUE(received.isEmpty());
    // The dropped flight took nothing from the pending set, so the two real answers still complete
    // the download.
    answerAllFlights();
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(LogbookClientTest, PagesThatDoNotAdvanceEndTheListing)
{
    const Flights logbook = flightsNamed(600);
    struct Case
    {
        const char* name;
        int count;
        qint64 answerOffset;
        int fetched;
    };
    // After the first page (512 entries): an empty page, or one that names
    // an offset whose end is not beyond the offset asked. The repeated
    // entries are queued again: those answered already are asked again,
    // those still pending count once.
    for (const Case& c : {Case{"empty page", 0, 512, 512}, Case{"page repeated", 40, 0, 552},
                          Case{"offset before the one asked", 10, 500, 512}}) {
        SCOPED_TRACE(c.name);
        // The cases share one client, which the previous case left in Finished. The recorded
        // requests and `answered` must be reset together, since one is the index into the other.
        pageRequests.clear();
        flightRequests.clear();
        answered = 0;
        received.clear();
        finished.clear();
        int filterCalls = 0;
        client.setFlightFilterCallback([&](const Flights& listed) {
            ++filterCalls;
            return listed;
        });
        ASSERT_TRUE(client.start());
        answerPage(logbook, 0);
        ASSERT_EQ(askedOffsets(), QList<quint32>({0, 512}));
        answerPage(logbook, c.answerOffset < 0 ? 512 : quint32(c.answerOffset), c.count);
        EXPECT_EQ(pageRequests.size(), 2) << "the same page is not asked again";
        EXPECT_EQ(filterCalls, 1);
        answerAllFlights();
        EXPECT_EQ(received.size(), c.fetched);
        EXPECT_EQ(finished.size(), 1);
    }
}

TEST_F(LogbookClientTest, AnswersOutOfTurnChangeNothing)
{
    // A page before any start, a flight while listing.
    answerPage(flightsNamed(3), 0);
    // The client was still Idle, so the three entries were not queued.
    EXPECT_TRUE(flightRequests.isEmpty());
    client.start();
    // This uid is in the logbook listed next, but no flight is accepted before the fetching state,
    // so it has to be answered again later.
    answerFlight("flight-0000");
    EXPECT_TRUE(received.isEmpty());
    answerAllPages(flightsNamed(3));
    // A page while fetching.
    answerPage(flightsNamed(3), 0);
    // Still the three requests of the first listing: the extra page did not reach the queue.
    EXPECT_EQ(flightRequests.size(), 3);
    answerAllFlights();
    EXPECT_EQ(received.size(), 3);
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(LogbookClientTest, MetaObject)
{
    const QMetaObject& meta = LogbookClient::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset leaves out the methods inherited from QObject. The unnamed header
    // parameter of the slots has an empty name, hence the comma before the closing bracket in the
    // expected text.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QStringList names;
        for (const QByteArray& name : method.parameterNames())
            names.append(QString::fromLatin1(name));
        methods.append(QString::fromLatin1(method.name()) + "(" + names.join(',') + ")");
    }
    EXPECT_EQ(methods, QStringList({"flightReceived(uid,version,json)", "finished()",
                                    "onFlightListReceived(flightList,)", "onFlightReceived(flight,)"}));
}
