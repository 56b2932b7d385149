/*
 * Checks the in-memory crash-dump store and the importer that only reports its calls. A table of
 * cases drives the store through its interface, first adding dumps, then marking some uploaded,
 * and compares the upload list and the whole map with what the case expects. Separate tests cover
 * the empty store, a name refused after its upload, and one signal per import.
 */
#include <crashvaultfakes/TestCrashVaultDatabase.h>
#include <crashvaultfakes/TestCrashVaultManager.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using korv::ICrashVaultDatabase;
using korv::TestCrashVaultDatabase;
using korv::TestCrashVaultManager;
using CrashDump = ICrashVaultDatabase::CrashDump;

namespace {

CrashDump dump(const char* name, const char* data = "trace")
{
    return CrashDump(QString::fromLatin1(name), QString::fromLatin1(data));
}

QStringList namesOf(const QList<CrashDump>& dumps)
{
    QStringList names;
    for (const CrashDump& d : dumps)
        names.append(d.name);
    return names;
}

TEST(TestCrashVaultDatabase, EmptyStore)
{
    TestCrashVaultDatabase db;
    EXPECT_TRUE(db.listDumpsToUpload().isEmpty());
    EXPECT_TRUE(db.data().isEmpty());
    EXPECT_FALSE(db.setUploaded(QStringLiteral("AB123-CRD_0001")));
    EXPECT_FALSE(db.setUploaded(QString()));
    EXPECT_TRUE(db.data().isEmpty()) << "a refused mark stores nothing";
}

// Each entry of addResults is the expected return for the dump at the same index in added; the
// uploaded marks are set after the last add.
struct VaultCase
{
    const char* name;
    QList<CrashDump> added;
    QList<bool> addResults;
    QStringList uploaded; // setUploaded, each expected true
    QStringList toUpload;
    QMap<QString, QPair<QString, bool>> stored; // name -> data, uploaded
};

class VaultSequence : public ::testing::TestWithParam<VaultCase>
{
};

TEST_P(VaultSequence, StoresOnceAndListsInNameOrder)
{
    const VaultCase& c = GetParam();
    TestCrashVaultDatabase db;
    ICrashVaultDatabase& store = db;
    // The loop below indexes both lists with one counter, so a case with fewer results than dumps
    // would read past the end.
    ASSERT_EQ(c.added.size(), c.addResults.size());
    for (qsizetype i = 0; i < c.added.size(); ++i)
        EXPECT_EQ(store.addCrashDump(c.added[i]), c.addResults[i]) << i;
    for (const QString& name : c.uploaded)
        EXPECT_TRUE(store.setUploaded(name));
    EXPECT_EQ(namesOf(store.listDumpsToUpload()), c.toUpload);
    QMap<QString, QPair<QString, bool>> stored;
    for (auto it = db.data().cbegin(); it != db.data().cend(); ++it) {
        // The key must repeat the dump's own name, since lookups go by key while listings return
        // the dump.
        EXPECT_EQ(it.key(), it->crashDump.name);
        stored.insert(it.key(), {it->crashDump.data, it->uploaded});
    }
    EXPECT_EQ(stored, c.stored);
}

// In uploadedStaysStoredAndStillBlocksItsName, "a" is marked twice and both marks return true,
// which leaves "b" to upload. In upperCaseFirst, 'B' (66) sorts before 'a' (97). The case names
// become part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    TestCrashVaultDatabase, VaultSequence,
    ::testing::Values(
        VaultCase{"secondOfOneNameIsRefused", {dump("a", "first"), dump("a", "second")}, {true, false}, {}, {"a"},
                  {{"a", {"first", false}}}},
        VaultCase{"bThenAListsAThenB", {dump("b"), dump("a")}, {true, true}, {}, {"a", "b"},
                  {{"a", {"trace", false}}, {"b", {"trace", false}}}},
        VaultCase{"upperCaseFirst", {dump("a"), dump("B")}, {true, true}, {}, {"B", "a"},
                  {{"a", {"trace", false}}, {"B", {"trace", false}}}},
        VaultCase{"uploadedStaysStoredAndStillBlocksItsName", {dump("a"), dump("b")}, {true, true}, {"a", "a"}, {"b"},
                  {{"a", {"trace", true}}, {"b", {"trace", false}}}},
        VaultCase{"emptyNameIsAKeyToo", {dump(""), dump("", "other")}, {true, false}, {}, {""},
                  {{"", {"trace", false}}}}),
    [](const ::testing::TestParamInfo<VaultCase>& info) { return std::string(info.param.name); });

TEST(TestCrashVaultDatabase, UploadedNameIsStillRefused)
{
    TestCrashVaultDatabase db;
    ASSERT_TRUE(db.addCrashDump(dump("a", "first")));
    ASSERT_TRUE(db.setUploaded(QStringLiteral("a")));
    EXPECT_FALSE(db.addCrashDump(dump("a", "new")));
    EXPECT_EQ(db.data().value(QStringLiteral("a")).crashDump.data, QStringLiteral("first"));
    EXPECT_TRUE(db.data().value(QStringLiteral("a")).uploaded);
}

TEST(TestCrashVaultManager, EachImportIsReportedOnce)
{
    // Declared before the manager, so the manager is destroyed first and leaves its parent's child
    // list; the other way round the owner would delete a stack object.
    QObject owner;
    TestCrashVaultManager manager(&owner);
    EXPECT_EQ(manager.parent(), &owner);
    QSignalSpy calls(&manager, &TestCrashVaultManager::importCrashDumpsCalled);
    korv::ICrashVaultManager& asInterface = manager;
    asInterface.importCrashDumps();
    EXPECT_EQ(calls.size(), 1);
    asInterface.importCrashDumps();
    EXPECT_EQ(calls.size(), 2);
}

} // namespace
