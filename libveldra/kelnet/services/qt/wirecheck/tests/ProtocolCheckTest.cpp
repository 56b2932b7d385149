// The protocol version check on the application's stack against a drone
// stack joined by a byte pipe; the test plays the drone's protocol family.

#include <wirecheck/ProtocolCheck.h>

#include <identitywire/IdentificationFamily.h>
#include <logbookwire/LogbookFamily.h>
#include <logbookwire/RobotIdentification.h>
#include <protocolwire/ProtocolFamily.h>

#include <TwoStacks.h>

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>

using kelnettest::TwoStacks;
using kelserviceqt::ProtocolCheck;

namespace {

// The check takes separate header ids for its requests and its replies. The drone's own messages
// in these tests go out with the request id.
constexpr int RequestHeaderId = kelnettest::Stack::PlainHeaderId;
constexpr int ReplyHeaderId = kelnettest::Stack::TrackedHeaderId;
// An endpoint that is not the drone's, for answers that a check did not ask for.
constexpr quint8 Other = 7;

using Entries = QList<ptc::FamilyVersion>;

// The five booleans of matchResult in the order of its arguments, so that a whole result is
// compared at once.
struct Flags
{
    bool versionMatch, hashMatch, remoteOlder, remoteNewer, compatibilitySet;
    bool operator==(const Flags& o) const
    {
        return versionMatch == o.versionMatch && hashMatch == o.hashMatch && remoteOlder == o.remoteOlder
               && remoteNewer == o.remoteNewer && compatibilitySet == o.compatibilitySet;
    }
};

// Lets a failed comparison print the flags as digits: an older remote with compatibility set reads
// {01101}.
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "{" << f.versionMatch << f.hashMatch << f.remoteOlder << f.remoteNewer << f.compatibilitySet << "}";
}

// The application side runs the check under test, and the drone side is a bare protocol family
// that counts requests and keeps the last header to reply to. Results are read from the spy on
// matchResult.
class ProtocolCheckTest : public ::testing::Test
{
protected:
    ProtocolCheckTest()
    {
        QObject::connect(&droneProtocol, &ptc::ProtocolFamily::getFamiliesVersionsReceived,
                         [this](const kelnetqt::Header& header) {
                             ++requests;
                             requestHeader = header;
                         });
    }

    // The drone's answer: a reply to the last request, or routed from another endpoint.
    void answer(const Entries& entries, quint8 from = TwoStacks::DroneEndpoint, quint8 endPoint = TwoStacks::DroneEndpoint)
    {
        kelnetqt::Vector<ptc::FamilyVersion, 64> families;
        for (const ptc::FamilyVersion& entry : entries)
            families.append(entry);
        // `from` decides the routing in the header, while `endPoint` is the one named in the
        // message and handed on as the first argument of matchResult. An answer from another
        // endpoint replaces the reply header by a routing of its own.
        kelnetqt::Header::OverrideFunc override = TwoStacks::replyTo(requestHeader);
        if (from != TwoStacks::DroneEndpoint)
            override = [from](kelnetqt::Header& header) {
                header.setRouting(kelnetqt::Routing(from, TwoStacks::AppEndpoint), true);
            };
        droneProtocol.sendFamiliesVersions(ptc::FamiliesVersions(endPoint, families), RequestHeaderId, override);
    }

    Flags lastFlags() const
    {
        // Argument 0 is the endpoint, so the flags begin at 1. A result must have been received,
        // as last() needs a non-empty list.
        const QList<QVariant> args = results.last();
        return {args[1].toBool(), args[2].toBool(), args[3].toBool(), args[4].toBool(), args[5].toBool()};
    }

    TwoStacks stacks;
    ptc::ProtocolFamily appProtocol;
    lgbk::LogbookFamily appLogbook;
    id::IdentificationFamily appIdentification;
    ptc::ProtocolFamily droneProtocol;
    // The families are in the dispatchers before the check is made.
    bool added = [this] {
        // Done in a member initializer because members are initialized in the order of
        // declaration, before the constructor body runs. ProtocolCheck looks up the protocol
        // family while it is constructed, so `added` has to stay above `check`.
        for (kelnetqt::FamilyDispatcher* family :
             std::initializer_list<kelnetqt::FamilyDispatcher*>{&appProtocol, &appLogbook, &appIdentification})
            stacks.app.dispatcher.addFamily(family);
        stacks.drone.dispatcher.addFamily(&droneProtocol);
        return true;
    }();
    ProtocolCheck check{&stacks.app.dispatcher, RequestHeaderId, ReplyHeaderId, TwoStacks::AppEndpoint};
    QSignalSpy results{&check, &ProtocolCheck::matchResult};
    kelnetqt::Header requestHeader;
    int requests = 0;
};

// Family id, version and hash as the local families report them. They must follow the wire
// families: after a change of version or hash there, the cases that expect a match fail until
// these are updated.
const ptc::FamilyVersion logbookSame(9, 10, 0x7D24);
const ptc::FamilyVersion identificationSame(2, 2, 0xFF8E);
const ptc::FamilyVersion protocolSame(250, 2, 0x6C67);

} // namespace

TEST_F(ProtocolCheckTest, Flags)
{
    struct Case
    {
        const char* name;
        Entries entries;
        bool setCompatibility;
        Flags expected;
    };
    // Version and hash are judged separately: 7 against the local 10 is older, yet the equal hash
    // keeps hashMatch true. Families that are not registered locally are skipped, so a list made
    // of these alone gives the same result as an empty one.
    const std::vector<Case> cases = {
        {"identical", {identificationSame, logbookSame, protocolSame}, false, {true, true, false, false, false}},
        {"empty list", {}, true, {true, true, false, false, false}},
        {"only families we lack", {{200, 1, 1}, {33, 9, 9}}, true, {true, true, false, false, false}},
        {"older, compatibility off", {{9, 7, 0x7D24}}, false, {false, true, true, false, false}},
        {"older, compatibility on", {{9, 7, 0x7D24}}, true, {false, true, true, false, true}},
        {"newer", {{2, 3, 0xFF8E}}, true, {false, true, false, true, false}},
        {"older and newer", {{9, 8, 0x7D24}, {2, 3, 0xFF8E}}, true, {false, true, true, true, true}},
        {"same version, other hash", {{9, 10, 0x1234}}, true, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with compatibility on can leave an older version for family 9 in the table; this
        // keeps it from carrying over into the next case.
        stacks.app.dispatcher.editFamiliesVersion().setVersion(9, -1);
        check.check(TwoStacks::DroneEndpoint, c.setCompatibility);
        // From the second case on this also shows that a new check leaves the finished state of
        // the one before.
        EXPECT_FALSE(check.hasFinished());
        answer(c.entries);
        ASSERT_FALSE(results.isEmpty());
        EXPECT_EQ(results.last().at(0).value<kelnetqt::EndPoint>(), TwoStacks::DroneEndpoint);
        EXPECT_EQ(lastFlags(), c.expected);
        EXPECT_TRUE(check.hasFinished());
    }
    // One result for each check, none left out and none doubled.
    EXPECT_EQ(int(results.size()), int(cases.size()));
}

TEST_F(ProtocolCheckTest, RequestIsRoutedToTheDestination)
{
    check.check(TwoStacks::DroneEndpoint, false);
    ASSERT_EQ(requests, 1);
    EXPECT_TRUE(requestHeader.hasRouting());
    // The source is the endpoint given to the constructor, and the destination is the argument of
    // check().
    EXPECT_EQ(requestHeader.routing().source(), TwoStacks::AppEndpoint);
    EXPECT_EQ(requestHeader.routing().destinations(), QList<quint8>({TwoStacks::DroneEndpoint}));
}

TEST_F(ProtocolCheckTest, CompatibilityChangesTheVersionTable)
{
    // Held by reference, so the later reads see what the check writes into the table.
    const auto& table = stacks.app.dispatcher.familiesVersions();
    check.check(TwoStacks::DroneEndpoint, false);
    answer({{9, 7, 0x7D24}});
    // The second argument is the version returned while the table has no entry for the family, so
    // 10 here means that nothing was written.
    EXPECT_EQ(table.version(9, 10), 10) << "left alone with compatibility off";
    EXPECT_EQ(lgbk::RobotIdentification().toBinary(&table).size(), 20);

    veldratest::LogCapture log;
    check.check(TwoStacks::DroneEndpoint, true);
    answer({{9, 7, 0x7D24}, identificationSame});
    EXPECT_EQ(table.version(9, 10), 7);
    EXPECT_EQ(table.version(2, 2), 2) << "a family at the same version keeps its default";
    // Later logbook records are written in the peer's version.
    EXPECT_EQ(lgbk::RobotIdentification().toBinary(&table).size(), 19);
    // The local version is logged first and the remote one second.
    EXPECT_EQ(log.find(QtDebugMsg, "Family \"LogbookFamily\" is older remotely 10 7").size(), 1);
    EXPECT_EQ(log.find(QtDebugMsg, "- Version set to 7").size(), 1);
    EXPECT_EQ(log.find(QtDebugMsg, "Family \"IdentificationFamily\" has same version than remote 2 2").size(), 1);
}

TEST_F(ProtocolCheckTest, DebugLinesOfTheComparison)
{
    veldratest::LogCapture log;
    check.check(TwoStacks::DroneEndpoint, false);
    answer({{2, 3, 0xFF8E}, {9, 10, 0x0001}});
    EXPECT_EQ(log.find(QtDebugMsg, "Family \"IdentificationFamily\" is newer remotely 2 3").size(), 1);
    // Hashes are logged in decimal: the local 0x7D24 is 32036 and the remote 0x0001 is 1.
    EXPECT_EQ(log.find(QtDebugMsg, "Family \"LogbookFamily\" has different hash than remote 32036 1").size(), 1);
}

TEST_F(ProtocolCheckTest, AnswersToRequestsInAscendingIdOrder)
{
    QSignalSpy answers(&droneProtocol, &ptc::ProtocolFamily::familiesVersionsReceived);
    // Here the drone asks and the check answers, without check() having been called.
    droneProtocol.sendGetFamiliesVersions(RequestHeaderId, [](kelnetqt::Header& header) {
        header.setRouting(kelnetqt::Routing(TwoStacks::DroneEndpoint, TwoStacks::AppEndpoint), true);
    });
    ASSERT_EQ(answers.size(), 1);
    const auto list = answers.at(0).at(0).value<ptc::FamiliesVersions>();
    EXPECT_EQ(list.endPoint(), TwoStacks::AppEndpoint);
    // The local families are kept in a map by id, so the answer lists 2, 9 and 250 whatever the
    // order in which they were added.
    EXPECT_EQ(QList<ptc::FamilyVersion>(list.families().begin(), list.families().end()),
              QList<ptc::FamilyVersion>({identificationSame, logbookSame, protocolSame}));
    const auto header = answers.at(0).at(1).value<kelnetqt::Header>();
    EXPECT_TRUE(header.hasRouting());
    EXPECT_EQ(header.routing().source(), TwoStacks::AppEndpoint);
    // The reply is routed back to the endpoint that asked, with source and destination swapped.
    EXPECT_EQ(header.routing().destinations(), QList<quint8>({TwoStacks::DroneEndpoint}));
    // Answering a request does not touch the state of the check or produce a result.
    EXPECT_FALSE(check.hasFinished());
    EXPECT_TRUE(results.isEmpty());

    // The generated version is sent, whatever the table says.
    stacks.app.dispatcher.editFamiliesVersion().setVersion(9, 7);
    droneProtocol.sendGetFamiliesVersions(RequestHeaderId);
    ASSERT_EQ(answers.size(), 2);
    // Index 1 is the logbook, second in id order. It still carries version 10, because the answer
    // is built from the families and not from the table that now says 7.
    EXPECT_EQ(answers.at(1).at(0).value<ptc::FamiliesVersions>().families().at(1), logbookSame);
}

TEST_F(ProtocolCheckTest, AnswersOnlyToARunningCheckFromTheAskedEndpoint)
{
    const auto& table = stacks.app.dispatcher.familiesVersions();
    veldratest::LogCapture log;
    answer({{9, 7, 0x7D24}});
    EXPECT_TRUE(results.isEmpty()) << "no check running";
    EXPECT_EQ(log.find(QtDebugMsg, "FamiliesVersions of 2 ignored").size(), 1);

    check.check(TwoStacks::DroneEndpoint, true);
    // Ignored without ending the check, which is why the drone's own answer below is still taken.
    answer({{9, 7, 0x7D24}}, Other, Other);
    EXPECT_TRUE(results.isEmpty()) << "from another endpoint";
    EXPECT_EQ(table.version(9, 10), 10);

    answer({{9, 8, 0x7D24}});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(table.version(9, 10), 8);
    // Compatibility is still on from the last check, so 7 would replace 8 in the table if the
    // finished state did not stop the answer.
    answer({{9, 7, 0x7D24}});
    EXPECT_EQ(results.size(), 1) << "after the check finished";
    EXPECT_EQ(table.version(9, 10), 8);
}

TEST(ProtocolCheckWithoutFamily, UnusableAndSendsNothing)
{
    TwoStacks stacks;
    lgbk::LogbookFamily logbook;
    stacks.app.dispatcher.addFamily(&logbook);
    veldratest::LogCapture log;
    // Without the protocol family the constructor logs and returns before it connects anything.
    ProtocolCheck check(&stacks.app.dispatcher, RequestHeaderId, ReplyHeaderId, TwoStacks::AppEndpoint);
    ASSERT_EQ(log.find(QtCriticalMsg, "Global dispatcher must contain the protocol family !").size(), 1);
    check.check(TwoStacks::DroneEndpoint, true);
    EXPECT_TRUE(stacks.appToDrone.isEmpty());
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    // The check was entered but no request went out, so no answer can finish it; a caller waiting
    // for the result would wait forever.
    EXPECT_FALSE(check.hasFinished());
}

TEST(ProtocolCheckMeta, OnlyTheResultSignal)
{
    const QMetaObject& meta = ProtocolCheck::staticMetaObject;
    // The handlers are connected through lambdas and not declared as slots, so the signal is the
    // one method the class adds to its meta object.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 1);
    const QMetaMethod signal = meta.method(meta.methodOffset());
    EXPECT_EQ(signal.methodType(), QMetaMethod::Signal);
    EXPECT_EQ(signal.name(), "matchResult");
    EXPECT_EQ(signal.parameterNames(), QList<QByteArray>({"other", "versionMatch", "hashMatch", "remoteOlder",
                                                          "remoteNewer", "compatibilitySet"}));
}
