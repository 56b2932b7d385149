/*
 * Checks the in-memory uploader in three areas: what a sequence of uploads leaves behind, that the
 * remote listing is independent of uploads, and what copies and moves carry over. Calls that
 * belong to the interface go partly through an `IFlightUploader` reference or pointer, so virtual
 * dispatch is covered too. Expected maps are built afresh by a helper whose contents depend on the
 * names alone.
 */
#include <fleetdeskfakes/TestFlightUploader.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using korv::IFlightUploader;
using korv::TestFlightUploader;

namespace {

using Objects = QMap<QString, QString>;

// The content is derived from the name, so two calls with the same names give equal maps: "a" maps
// to "content of a" each time. A name listed twice would give one entry.
Objects objectsOf(std::initializer_list<const char*> names)
{
    Objects objects;
    for (const char* name : names)
        objects.insert(QString::fromLatin1(name), QStringLiteral("content of %1").arg(QLatin1String(name)));
    return objects;
}

struct UploadCase
{
    const char* name;
    QList<Objects> uploads;
    Objects last;
    int total;
};

class UploadSequence : public ::testing::TestWithParam<UploadCase>
{
};

TEST_P(UploadSequence, KeepsTheLastMapAndCountsEveryObject)
{
    const UploadCase& c = GetParam();
    TestFlightUploader fake;
    // Uploads go through the interface, while the remembered map and the count are read from the
    // fake, since the interface does not declare them.
    IFlightUploader& uploader = fake;
    for (const Objects& objects : c.uploads)
        EXPECT_TRUE(uploader.uploadObjects(objects));
    EXPECT_EQ(fake.uploadedObjects(), c.last);
    EXPECT_EQ(fake.totalUploads(), c.total);
    // No remote names were set, so the listing must still be empty after whatever the case
    // uploaded.
    EXPECT_TRUE(uploader.listRemoteObjects().isEmpty());
}

// The totals tell counting objects from counting distinct names: the same two-object map sent
// twice must give 4, not 2. An empty map sent last adds 0 to the total yet still replaces the
// remembered map.
INSTANTIATE_TEST_SUITE_P(
    TestFlightUploader, UploadSequence,
    ::testing::Values(
        UploadCase{"nothing", {}, {}, 0},
        UploadCase{"twoThenThreeReplaces", {objectsOf({"a", "b"}), objectsOf({"c", "d", "e"})}, objectsOf({"c", "d", "e"}), 5},
        UploadCase{"sameMapTwiceCountsTwice", {objectsOf({"a", "b"}), objectsOf({"a", "b"})}, objectsOf({"a", "b"}), 4},
        UploadCase{"emptyMapEmptiesButDoesNotCount", {objectsOf({"a", "b"}), {}}, {}, 2}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

TEST(TestFlightUploader, RemoteObjectsAreExactlyTheGivenSetWhateverIsUploaded)
{
    TestFlightUploader fake;
    const QSet<QString> remote{QStringLiteral("flight/1.json"), QStringLiteral("flight/2.json")};
    fake.setRemoteObjects(remote);
    EXPECT_EQ(fake.listRemoteObjects(), remote);
    fake.uploadObjects(objectsOf({"flight/3.json"}));
    EXPECT_EQ(fake.listRemoteObjects(), remote);
    // A second call replaces the earlier two names; merging would leave three.
    fake.setRemoteObjects({QStringLiteral("other")});
    EXPECT_EQ(fake.listRemoteObjects(), QSet<QString>{QStringLiteral("other")});
}

TEST(TestFlightUploader, CopiesAndMovesTakeEveryMember)
{
    // Two uploads of different sizes keep the members distinguishable: the last map holds one
    // object, while the count is 2 + 1 = 3.
    TestFlightUploader source;
    source.setRemoteObjects({QStringLiteral("r")});
    source.uploadObjects(objectsOf({"a", "b"}));
    source.uploadObjects(objectsOf({"c"}));

    TestFlightUploader copy(source);
    EXPECT_EQ(copy.listRemoteObjects(), source.listRemoteObjects());
    EXPECT_EQ(copy.uploadedObjects(), objectsOf({"c"}));
    EXPECT_EQ(copy.totalUploads(), 3);
    // Brings the copy's own count to 4, so a count shared with the source would show in the next
    // check.
    copy.uploadObjects(objectsOf({"d"}));
    EXPECT_EQ(source.totalUploads(), 3) << "a copy is independent";

    TestFlightUploader moved(std::move(source));
    EXPECT_EQ(moved.listRemoteObjects(), QSet<QString>{QStringLiteral("r")});
    EXPECT_EQ(moved.uploadedObjects(), objectsOf({"c"}));
    EXPECT_EQ(moved.totalUploads(), 3);
    // Reading the moved-from object is deliberate: its containers are specified to be empty and
    // its count to stay at 3.
    EXPECT_TRUE(source.listRemoteObjects().isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(source.uploadedObjects().isEmpty());
    EXPECT_EQ(source.totalUploads(), 3);

    TestFlightUploader assigned;
    // Copy assignment has to leave `moved` intact, because it is the source of the move assignment
    // below.
    assigned = moved;
    EXPECT_EQ(assigned.totalUploads(), 3);
    TestFlightUploader moveAssigned;
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned.uploadedObjects(), objectsOf({"c"}));
    EXPECT_TRUE(moved.uploadedObjects().isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.totalUploads(), 3);

    // Used through the interface, as the code under test holds it.
    std::unique_ptr<IFlightUploader> owned = std::make_unique<TestFlightUploader>(moveAssigned);
    // The pointer also destroys the fake through the base class, which relies on the virtual
    // destructor.
    EXPECT_EQ(owned->listRemoteObjects(), QSet<QString>{QStringLiteral("r")});
}

} // namespace
