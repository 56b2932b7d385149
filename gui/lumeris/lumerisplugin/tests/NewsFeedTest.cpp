// The news feed's fetch: bounded answers from the hostile peer of
// testing/peers, local files that are not regular files, and addresses of
// other schemes.

#include <lumerisitems/NewsFeed.h>

#include <coretools/ReplyGuard.h>
#include <peers/PythonPeer.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using korv::NewsFeed;
using korv::NewsPicture;
using korv::ReplyGuard;

namespace {

// 1048576 bytes, kept in 64 bits like the file sizes it is compared with; the limit of 4 MiB is
// thus 4194304.
constexpr qint64 MiB = qint64(1) << 20;

/// Sets the address and waits until the feed (or picture) is ready or has failed.
NewsFeed::Status load(NewsFeed& feed, const QString& address)
{
    feed.setAddress(address);
    // Runs the event loop until the condition holds, for at most 30 seconds; the network answer
    // can arrive only while it runs.
    const bool ended =
        QTest::qWaitFor([&] { return feed.status() == NewsFeed::Ready || feed.status() == NewsFeed::Error; }, 30000);
    // On a time-out the result is Loading, which is neither of the states the callers expect, so a
    // hanging fetch fails their checks.
    return ended ? feed.status() : NewsFeed::Loading;
}

qint64 sizeOfCopy(const NewsFeed& feed)
{
    // Measures the local file that source() points to. A missing file counts as 0 bytes, and since
    // the successful cases expect more than that, a lost copy is noticed.
    return QFileInfo(feed.source().toLocalFile()).size();
}

TEST(NewsFeed, AnswersFromTheNetworkAreBounded)
{
    // The sizes sit around the limit: 5242880 is 5 MiB, 4194305 is one byte too many and 4194304
    // fits exactly. The "unannounced" route is refused for what arrives, whereas "large" can be
    // refused for the size it announces.
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"),
                                   {"--route", "/endless", "endless", "--route", "/stall", "stall",
                                    "--route", "/drip", "drip", "--route", "/over", "large:5242880",
                                    "--route", "/quiet", "unannounced:4194305", "--route", "/full",
                                    "large:4194304", "--route", "/away", "redirect"});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    // Milliseconds: 800 for a silence and 1500 for the whole answer, which the expected texts show
    // as 0.8 s and 1.5 s. Short limits keep the stalling and dripping routes from slowing the
    // test.
    ReplyGuard::setTimeLimitsForTesting(800, 1500);
    struct Case
    {
        const char* path;
        const char* failure; // empty: ready
        qint64 size;
    };
    // Each route runs into a different bound: "stall" goes silent and meets the first limit,
    // "drip" keeps sending and so meets only the second, and "endless" is stopped by the size
    // counted so far.
    const Case cases[] = {
        {"/endless", "is larger than 4 MiB", 0},
        {"/over", "announces 5 MiB, more than 4 MiB", 0},
        {"/quiet", "is larger than 4 MiB", 0},
        {"/stall", "No data received from 127.0.0.1 for 0.8 s", 0},
        {"/drip", "did not arrive within 1.5 s", 0},
        {"/full", "", 4 * MiB},
        // No credentials: a redirect elsewhere is followed.
        {"/away/feed.xml", "", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NewsFeed feed;
        // Watches from before the address is set, so a source that was published and then
        // withdrawn would still show up in the failing cases.
        QSignalSpy sources(&feed, &NewsFeed::sourceChanged);
        const NewsFeed::Status status = load(feed, peer.url(QString::fromLatin1(c.path)).toString());
        if (QByteArray(c.failure).isEmpty()) {
            ASSERT_EQ(status, NewsFeed::Ready) << qPrintable(feed.errorString());
            EXPECT_TRUE(feed.source().isLocalFile());
            EXPECT_EQ(sizeOfCopy(feed), c.size);
        } else {
            EXPECT_EQ(status, NewsFeed::Error);
            EXPECT_TRUE(feed.errorString().contains(QLatin1String(c.failure))) << qPrintable(feed.errorString());
            EXPECT_TRUE(feed.source().isEmpty());
            EXPECT_TRUE(sources.isEmpty());
        }
    }
    // The limits are set through a static method and are not tied to one feed, so they are reset
    // before other tests fetch.
    ReplyGuard::setTimeLimitsForTesting(0, 0);
}

TEST(NewsFeed, LocalFilesAreReadOnlyWhenRegularAndSmall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const auto write = [&](const QString& name, qint64 size) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Setting the size makes a file of that length without writing the content; the fetch
        // looks at size and kind, not at whether the bytes are XML.
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    const QString small = write("small.xml", 1000);
    const QString full = write("full.xml", 4 * MiB);
    // One byte over the limit, next to full.xml which meets it exactly: 4194304 bytes pass and
    // 4194305 are refused.
    const QString large = write("large.xml", 4 * MiB + 1);
    const QString fifo = folder.filePath("feed.fifo");
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A link with a harmless name: the decision has to be about its target. The device reports no
    // useful size and never ends when read, so a size check alone would not stop it.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("zero.xml")));
    ASSERT_TRUE(folder.mkdir("folder.xml"));

    struct Case
    {
        QString path;
        const char* failure;
        qint64 size;
    };
    const Case cases[] = {
        {small, "", 1000},
        {full, "", 4 * MiB},
        {large, "larger than 4194304 bytes", 0},
        {fifo, "not a regular file", 0},
        {"/dev/zero", "not a regular file", 0},
        {folder.filePath("zero.xml"), "not a regular file", 0},
        {folder.filePath("folder.xml"), "not a regular file", 0},
        {folder.filePath("missing.xml"), "No such file or directory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        NewsFeed feed;
        // Read at once, in the caller: a pipe without a writer must not block it.
        feed.setAddress(QUrl::fromLocalFile(c.path).toString());
        if (QByteArray(c.failure).isEmpty()) {
            // The status is read straight after setAddress(), without running the event loop, so a
            // local file must be finished by the time the call returns.
            ASSERT_EQ(feed.status(), NewsFeed::Ready) << qPrintable(feed.errorString());
            EXPECT_EQ(sizeOfCopy(feed), c.size);
        } else {
            EXPECT_EQ(feed.status(), NewsFeed::Error);
            EXPECT_TRUE(feed.errorString().contains(QLatin1String(c.failure))) << qPrintable(feed.errorString());
            EXPECT_TRUE(feed.source().isEmpty());
        }
    }
}

TEST(NewsFeed, OnlyWebAndLocalAddressesAreFetched)
{
    for (const char* address : {"ftp://127.0.0.1/feed.xml", "javascript:alert(1)", "qrc:/qml/feed.xml",
                                "data:text/xml,<rss/>", "feed.xml"}) {
        SCOPED_TRACE(address);
        NewsFeed feed;
        feed.setAddress(QString::fromLatin1(address));
        // A refused address still counts as configured: the feed shows an error and not the state
        // of having no address.
        EXPECT_TRUE(feed.configured());
        EXPECT_EQ(feed.status(), NewsFeed::Error);
        EXPECT_TRUE(feed.source().isEmpty());
    }
    NewsFeed feed;
    EXPECT_FALSE(feed.configured());
    // Spaces alone count as no address, so the feed stays Null and reports no error.
    feed.setAddress("   ");
    EXPECT_FALSE(feed.configured());
    EXPECT_EQ(feed.status(), NewsFeed::Null);

    struct Case
    {
        const char* address;
        bool web;
    };
    // The scheme may be in capitals, but there must be a host, and a space in the address is
    // refused. A plain path and the empty text are not web addresses either.
    const Case cases[] = {
        {"http://127.0.0.1/a.png", true}, {"HTTPS://example.com", true},  {"https://example.com/a b", false},
        {"file:///etc/hostname", false},  {"javascript:alert(1)", false}, {"data:image/png;base64,AA", false},
        {"http://", false},               {"/etc/passwd", false},         {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewsFeed::isWebAddress(QString::fromLatin1(c.address)), c.web) << c.address;
}

// A news item's picture: fetched within the feed's bounds, never read from a
// local file, whatever the file is.
TEST(NewsPicture, OnlyWebPicturesAreFetchedAndWithinTheFeedsBounds)
{
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"),
                                   {"--route", "/endless", "endless", "--route", "/full", "large:4194304"});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile local(dir.filePath("picture.png"));
    // Four bytes: 0x89 and the letters P, N and G. The file exists and is readable, so its refusal
    // below can only come from the scheme of its address.
    ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write("\x89PNG") == 4);
    // Closing writes the buffered bytes out before the picture is pointed at the file.
    local.close();
    struct Case
    {
        QString address;
        const char* failure; // empty: ready
        qint64 size;
    };
    const Case cases[] = {
        {peer.url("/endless").toString(), "is larger than 4 MiB", 0},
        {peer.url("/full").toString(), "", 4 * MiB},
        {QUrl::fromLocalFile(local.fileName()).toString(), "neither http nor https", 0},
        {QStringLiteral("file:///dev/zero"), "neither http nor https", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.address));
        NewsPicture picture;
        // A picture is accepted where a feed is expected, so the same waiting helper and status
        // values serve both.
        const NewsFeed::Status status = load(picture, c.address);
        if (QByteArray(c.failure).isEmpty()) {
            ASSERT_EQ(status, NewsFeed::Ready) << qPrintable(picture.errorString());
            EXPECT_EQ(sizeOfCopy(picture), c.size);
        } else {
            // The kind of file plays no part here: an ordinary file and a device are refused with
            // the same text, before the feed's check for regular files could matter.
            EXPECT_EQ(status, NewsFeed::Error);
            EXPECT_TRUE(picture.errorString().contains(QLatin1String(c.failure))) << qPrintable(picture.errorString());
            EXPECT_TRUE(picture.source().isEmpty());
        }
    }
}

// A picture whose server sends header lines without end, as fast as they
// go: the picture fails (nothing counts as arrived, so the stall time-out
// ends it), or its card goes while it comes, and nothing of it runs on: the
// server sees the connection end, and a card that goes does not hold the
// window.
TEST(NewsPicture, HeadersWithoutEndStopWhenThePictureFailsOrGoes)
{
    // One route serves both paths below it; the different endings let the server's records tell
    // the two connections apart.
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"),
                                   {"--route", "/headers", "headers"});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    // Only the limit on silence gets a short value here; it is the 0.8 s named in the error text.
    ReplyGuard::setTimeLimitsForTesting(800, 0);
    // Waits for the server's own record that the connection for this path has ended, since the
    // client's state alone would not prove that the transfer stopped.
    const auto ended = [&peer](const char* path) {
        return peer.waitForRecord(
            [path](const QJsonObject& record) { return record.value("ended").toString() == QLatin1String(path); });
    };

    NewsPicture failing;
    EXPECT_EQ(load(failing, peer.url("/headers/failing").toString()), NewsFeed::Error);
    EXPECT_TRUE(failing.errorString().contains("No data received from 127.0.0.1 for 0.8 s"))
        << qPrintable(failing.errorString());
    // The failed picture still exists at this point, so it is the failure that must have closed
    // the connection, not the destructor.
    EXPECT_TRUE(ended("/headers/failing")) << "the server still sends to the failed picture";

    auto going = std::make_unique<NewsPicture>();
    going->setAddress(peer.url("/headers/going").toString());
    // Waits until the server has received the request; destroying the picture earlier might catch
    // it before there was any transfer to stop.
    ASSERT_TRUE(peer.waitForRecord(
        [](const QJsonObject& record) { return record.value("path").toString() == QLatin1String("/headers/going"); }));
    QElapsedTimer clock;
    clock.start();
    // Only the destruction is timed. It happens in the middle of the headers and must return
    // within 2 seconds instead of waiting for an answer that has no end.
    going.reset();
    EXPECT_LT(clock.elapsed(), 2000) << "the card's going waited for the fetch";
    // Here nothing but the destructor can have ended the transfer, the counterpart of the failed
    // picture above.
    EXPECT_TRUE(ended("/headers/going")) << "the server still sends to the picture whose card went";
    ReplyGuard::setTimeLimitsForTesting(0, 0);
}

} // namespace
