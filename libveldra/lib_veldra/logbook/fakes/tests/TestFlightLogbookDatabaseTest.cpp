/*
 * Checks the in-memory store: its answers when empty, what it lists after a sequence of writes,
 * how the upload flag survives or is replaced, and how updates reach addFlight. The sequences are
 * table-driven: each StoreCase runs on a fresh store, first adds, then updates, then upload marks,
 * and both listings are compared at the end. A subclass that counts and refuses adds makes the
 * virtual call visible.
 */
#include <logbookfakes/TestFlightLogbookDatabase.h>

#include <gtest/gtest.h>

using korv::IFlightLogbookDatabase;
using korv::TestFlightLogbookDatabase;
using Flight = IFlightLogbookDatabase::Flight;

namespace {

// The data text follows the version, so flight("a", 2) carries {"v":2} and a replaced record
// differs in both fields.
Flight flight(const char* uid, int version = 1, bool uploaded = false)
{
    return Flight{QString::fromLatin1(uid), version, QStringLiteral("{\"v\":%1}").arg(version), uploaded};
}

QStringList uidsOf(const QList<Flight>& flights)
{
    QStringList uids;
    for (const Flight& f : flights)
        uids.append(f.uid);
    return uids;
}

TEST(TestFlightLogbookDatabase, EmptyStoreAnswersNothing)
{
    TestFlightLogbookDatabase db;
    EXPECT_TRUE(db.listFlights().isEmpty());
    EXPECT_TRUE(db.getFlightsToUpload().isEmpty());
    // The empty uid is tried too, since it is an ordinary key that must be absent until something
    // is stored under it.
    for (const char* uid : {"", "a", "B"}) {
        EXPECT_FALSE(db.getFlight(QString::fromLatin1(uid)).isValid()) << uid;
        EXPECT_EQ(db.getFlight(QString::fromLatin1(uid)), Flight()) << uid;
        EXPECT_FALSE(db.setFlightUploaded(QString::fromLatin1(uid))) << uid;
    }
    EXPECT_TRUE(db.listFlights().isEmpty()) << "a refused upload mark stores nothing";
}

// Each step stores records; the table says what the store then lists.
struct StoreCase
{
    const char* name;
    QList<Flight> added;        // through addFlight
    QList<Flight> updated;      // then through updateFlight
    QStringList markedUploaded; // then setFlightUploaded, each expected true
    QStringList toUpload;       // getFlightsToUpload, in order
    QHash<QString, int> listed; // listFlights
};

class StoreSequence : public ::testing::TestWithParam<StoreCase>
{
};

TEST_P(StoreSequence, ListsInUidOrder)
{
    const StoreCase& c = GetParam();
    TestFlightLogbookDatabase db;
    // Calling through the interface reaches the overrides by virtual dispatch, as a caller that
    // knows only the base class would.
    IFlightLogbookDatabase& store = db;
    for (const Flight& f : c.added)
        EXPECT_TRUE(store.addFlight(f));
    for (const Flight& f : c.updated)
        EXPECT_TRUE(store.updateFlight(f));
    // Marks come last because adding or updating replaces the whole record, flag included, and
    // would undo an earlier mark.
    for (const QString& uid : c.markedUploaded)
        EXPECT_TRUE(store.setFlightUploaded(uid));
    // Only this comparison checks order; the QHash below has none.
    EXPECT_EQ(uidsOf(store.getFlightsToUpload()), c.toUpload);
    EXPECT_EQ(store.listFlights(), c.listed);
}

// The name of each case becomes part of its test name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    TestFlightLogbookDatabase, StoreSequence,
    ::testing::Values(
        StoreCase{"bThenAListsAThenB", {flight("b"), flight("a")}, {}, {}, {"a", "b"}, {{"a", 1}, {"b", 1}}},
        StoreCase{"upperCaseSortsFirst", {flight("a"), flight("B")}, {}, {}, {"B", "a"}, {{"a", 1}, {"B", 1}}},
        StoreCase{"uploadedLeavesTheUploadListOnly", {flight("a"), flight("b")}, {}, {"a"}, {"b"}, {{"a", 1}, {"b", 1}}},
        StoreCase{"storedUploadedIsNeverListed", {flight("a", 1, true)}, {}, {}, {}, {{"a", 1}}},
        StoreCase{"addingAgainNotUploadedListsItAgain",
                  {flight("a"), flight("a", 2, false)}, {}, {}, {"a"}, {{"a", 2}}},
        StoreCase{"updateOfUnknownUidInserts", {}, {flight("x", 4)}, {}, {"x"}, {{"x", 4}}},
        StoreCase{"updateReplacesVersionAndData", {flight("a", 1)}, {flight("a", 3)}, {}, {"a"}, {{"a", 3}}},
        StoreCase{"emptyUidIsStoredUnderTheEmptyKey", {flight("")}, {}, {""}, {}, {{"", 1}}}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(TestFlightLogbookDatabase, UploadMarkShowsInTheRecordAndANewAddClearsIt)
{
    TestFlightLogbookDatabase db;
    ASSERT_TRUE(db.addFlight(flight("a", 1)));
    ASSERT_TRUE(db.setFlightUploaded(QStringLiteral("a")));
    EXPECT_TRUE(db.getFlight(QStringLiteral("a")).uploaded);
    EXPECT_EQ(db.getFlight(QStringLiteral("a")).flightData, QStringLiteral("{\"v\":1}"));
    EXPECT_TRUE(db.setFlightUploaded(QStringLiteral("a"))) << "marking twice is fine";

    ASSERT_TRUE(db.addFlight(flight("a", 2, false)));
    // Compares all four fields, so the old data and the old mark must both be gone.
    EXPECT_EQ(db.getFlight(QStringLiteral("a")), flight("a", 2, false));
    EXPECT_EQ(uidsOf(db.getFlightsToUpload()), QStringList{QStringLiteral("a")});
}

class CountingStore : public TestFlightLogbookDatabase
{
public:
    bool addFlight(const Flight& f) override
    {
        // Counts before deciding, so a refused record still raises the count to 2 in the test
        // below.
        ++adds;
        return f.uid != QLatin1String("refused") && TestFlightLogbookDatabase::addFlight(f);
    }
    int adds = 0;
};

TEST(TestFlightLogbookDatabase, UpdateGoesThroughTheVirtualAdd)
{
    CountingStore db;
    EXPECT_TRUE(db.updateFlight(flight("a")));
    // The false result must come from the override, as the base addFlight accepts every record.
    EXPECT_FALSE(db.updateFlight(flight("refused")));
    EXPECT_EQ(db.adds, 2);
    EXPECT_EQ(db.listFlights().keys(), QList<QString>{QStringLiteral("a")});
}

} // namespace
