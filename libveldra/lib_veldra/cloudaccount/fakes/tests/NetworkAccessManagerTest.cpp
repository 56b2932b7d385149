/*
 * Sends requests through the fake manager as a client would and compares the replies with the
 * canned responses. A shared helper makes one GET or POST, lets the event loop deliver the signals
 * and collects status, headers, error and body in a plain record for the tests to compare. The
 * registered responses overlap on purpose, so their order decides several expectations. The last
 * test also switches a logging category on for the whole process and has to restore it.
 */
#include <cloudfakes/TestNetworkAccessManager.h>

#include <veldratest/LogCapture.h>

#include <QBuffer>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using korv::TestNetworkAccessManager;
using Response = TestNetworkAccessManager::Response;

namespace {

// `exchange` overwrites all of these defaults. A header that is absent reads as 0 or as empty
// text, because an invalid QVariant converts to those, so -1 does not survive an exchange.
struct Answer
{
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QString contentType;
    qint64 contentLength = -1;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

/// Sends the request and waits for `finished`; checks that nothing arrives
/// within the call and reads the body after `finished`, then once more.
Answer exchange(TestNetworkAccessManager& manager, const QString& url, const QByteArray& body = QByteArray())
{
    // The braces matter: with parentheses this line would declare a function taking a QUrl.
    QNetworkRequest request{QUrl(url)};
    // Declared before the reply, so it is destroyed after it and the outgoing data stays readable
    // for the reply's whole life.
    QBuffer outgoing;
    outgoing.setData(body);
    outgoing.open(QIODevice::ReadOnly);
    // A null body selects GET, whereas an empty but non-null one would still be sent as a POST,
    // which is why this asks `isNull` and not `isEmpty`.
    std::unique_ptr<QNetworkReply> reply(body.isNull() ? manager.get(request) : manager.post(request, &outgoing));
    // Connected only after the call returned: the signals must still come.
    QSignalSpy readyRead(reply.get(), &QIODevice::readyRead);
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    EXPECT_TRUE(finished.wait(5000));
    // The spy was connected after the call returned, so a `readyRead` emitted within the call
    // would be missed and give 0 here.
    EXPECT_EQ(readyRead.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(reply->isFinished());
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    answer.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    answer.error = reply->error();
    answer.body = reply->readAll();
    EXPECT_TRUE(reply->readAll().isEmpty()) << "a reply reads once";
    EXPECT_EQ(reply->bytesAvailable(), 0);
    return answer;
}

// Order is part of the data. "files/big.bin" starts with both "files/" and "files/big", and gets
// the 203 of the former because that one is registered first.
const QList<Response> registered{
    {QStringLiteral("https://api.example.com/login"), QByteArrayLiteral("user=a"), QByteArrayLiteral("{\"token\":1}"), 200,
     QByteArrayLiteral("OK")},
    // Same prefix, any body: never reached, the first match decides alone.
    {QStringLiteral("https://api.example.com/login"), QByteArray(), QByteArrayLiteral("later"), 201, QByteArrayLiteral("Created")},
    {QStringLiteral("https://api.example.com/files/"), QByteArray(), QByteArrayLiteral("file body"), 203,
     QByteArrayLiteral("Non-Authoritative")},
    {QStringLiteral("https://api.example.com/files/big"), QByteArray(), QByteArrayLiteral("never"), 200, QByteArrayLiteral("OK")},
    {QStringLiteral("https://api.example.com/gone"), QByteArray(), QByteArray(), 500, QByteArrayLiteral("Server Error")},
};

struct ExchangeCase
{
    const char* name;
    const char* url;
    QByteArray body; // null: GET
    int status;
    QByteArray reason;
    QByteArray replyBody;
    QString contentType;
};

class Exchanges : public ::testing::TestWithParam<ExchangeCase>
{
};

TEST_P(Exchanges, AnswerFromTheFirstMatchingPrefix)
{
    const ExchangeCase& c = GetParam();
    TestNetworkAccessManager manager;
    for (const Response& response : registered)
        manager.setResponse(response);
    const Answer answer = exchange(manager, QString::fromLatin1(c.url), c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.reason, c.reason);
    EXPECT_EQ(answer.body, c.replyBody);
    // The length header must match the body exactly: 17 for "Request not found", 0 for
    // "emptyReplyBody".
    EXPECT_EQ(answer.contentLength, c.replyBody.size());
    // The three 404 rows expect a content type. The others expect a null string, which equals the
    // empty text read from an absent header.
    EXPECT_EQ(answer.contentType, c.contentType);
    EXPECT_EQ(answer.error, QNetworkReply::NoError) << "a status is never a network error";
}

// In "postWithTheRequiredBody" the query "?x=1" does not disturb the match, since the registered
// URL is just a prefix. In "getWhereABodyIsRequired" the URL matches too, but a GET has no data to
// equal "user=a", so the answer is 400 and not 404.
INSTANTIATE_TEST_SUITE_P(
    TestNetworkAccessManager, Exchanges,
    ::testing::Values(
        ExchangeCase{"getWithAnyBodyResponse", "https://api.example.com/files/a.txt", QByteArray(), 203,
                     "Non-Authoritative", "file body", QString()},
        ExchangeCase{"firstPrefixWinsOverALongerOne", "https://api.example.com/files/big.bin", QByteArray(), 203,
                     "Non-Authoritative", "file body", QString()},
        ExchangeCase{"postWithTheRequiredBody", "https://api.example.com/login?x=1", "user=a", 200, "OK",
                     "{\"token\":1}", QString()},
        ExchangeCase{"postWithOtherBodyIsBadEvenThoughALaterOneMatches", "https://api.example.com/login",
                     "user=b", 400, "Bad request", "Bad request", QString()},
        ExchangeCase{"getWhereABodyIsRequired", "https://api.example.com/login", QByteArray(), 400, "Bad request",
                     "Bad request", QString()},
        ExchangeCase{"emptyReplyBody", "https://api.example.com/gone", QByteArray(), 500, "Server Error", "",
                     QString()},
        ExchangeCase{"noMatch", "https://api.example.com/other", QByteArray(), 404, "Not found",
                     "Request not found", QStringLiteral("text/html")},
        ExchangeCase{"prefixIsCaseSensitive", "https://api.example.com/FILES/a.txt", QByteArray(), 404, "Not found",
                     "Request not found", QStringLiteral("text/html")},
        ExchangeCase{"schemeIsPartOfTheText", "http://api.example.com/files/a.txt", QByteArray(), 404, "Not found",
                     "Request not found", QStringLiteral("text/html")}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) { return std::string(info.param.name); });

TEST(TestNetworkAccessManager, EmptyPrefixMatchesEverything)
{
    TestNetworkAccessManager manager;
    manager.setResponse({QString(), QByteArray(), QByteArrayLiteral("any"), 200, QByteArrayLiteral("OK")});
    // The file and ftp URLs show that the scheme does not matter and that nothing at the address
    // has to exist.
    for (const char* url : {"https://a.example.com/", "file:///tmp/x", "ftp://b/c"}) {
        const Answer answer = exchange(manager, QString::fromLatin1(url));
        EXPECT_EQ(answer.status, 200) << url;
        EXPECT_EQ(answer.body, QByteArrayLiteral("any")) << url;
    }
    // The same response also answers a POST, because its empty `requestBody` accepts whatever data
    // is sent.
    const Answer posted = exchange(manager, QStringLiteral("https://a.example.com/"), QByteArrayLiteral("data"));
    EXPECT_EQ(posted.body, QByteArrayLiteral("any"));
}

TEST(TestNetworkAccessManager, NothingArrivesWithinTheCall)
{
    TestNetworkAccessManager manager;
    manager.setResponse({QString(), QByteArray(), QByteArrayLiteral("x"), 200, QByteArrayLiteral("OK")});
    int signalsWithinTheCall = 0;
    QNetworkRequest request{QUrl(QStringLiteral("https://a.example.com/"))};
    // A receiver connected to the manager sees the reply's finished too, later.
    QSignalSpy managerFinished(&manager, &QNetworkAccessManager::finished);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // This spy was connected before the request, so it would have caught a `finished` emitted
    // inside `get`; a spy on the reply can be created only after that call returns.
    signalsWithinTheCall += managerFinished.size();
    EXPECT_EQ(signalsWithinTheCall, 0);
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(reply->bytesAvailable(), 1) << "the content is there already, only the signals wait";
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(reply->readAll(), QByteArrayLiteral("x"));
    EXPECT_EQ(reply->parent(), nullptr) << "the caller owns the reply";
    EXPECT_FALSE(reply->url().isValid()) << "the URL is not set on the reply";
}

TEST(TestNetworkAccessManager, LogsOnlyTheUrlAndTheBodySizeAndOnlyWhenAsked)
{
    TestNetworkAccessManager manager;
    // This is the 16 bytes looked for in the log below: 9 for "password=" and 7 for "hunter2".
    const QByteArray secret = QByteArrayLiteral("password=hunter2");
    {
        // The block ends the first capture before the second one starts. It runs before the filter
        // rule is set, so it sees the category in its default state.
        veldratest::LogCapture log;
        exchange(manager, QStringLiteral("https://a.example.com/x"), secret);
        EXPECT_TRUE(log.texts().isEmpty()) << qPrintable(log.texts().join(QLatin1Char('\n')));
    }
    QLoggingCategory::setFilterRules(QStringLiteral("cloudfakes.network.debug=true"));
    veldratest::LogCapture log;
    exchange(manager, QStringLiteral("https://a.example.com/x"), secret);
    // Filter rules apply to the whole process, so they are cleared right after the exchange;
    // otherwise later tests would run with this category's debug output on.
    QLoggingCategory::setFilterRules(QString());
    const QString all = log.texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("https://a.example.com/x"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("16 bytes"))) << qPrintable(all);
    EXPECT_FALSE(all.contains(QStringLiteral("hunter2"))) << qPrintable(all);
    // An empty log would pass this loop unnoticed, but the `contains` checks above have already
    // required output.
    for (const veldratest::LogCapture::Entry& entry : log.entries())
        EXPECT_EQ(entry.category, QStringLiteral("cloudfakes.network"));
}

} // namespace
