/*
 * Answers network requests from a list of prepared responses instead of the network.
 * `createRequest` picks a response by URL prefix, fills a `TestNetworkReply` with it and returns
 * it; the reply then signals from the event loop like a real one. Error statuses are set only as
 * attributes, so `error()` stays `NoError` and callers must look at the status.
 */
#include "cloudfakes/TestNetworkAccessManager.h"

#include "cloudfakes/TestNetworkReply_p.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcFakeNetwork, "cloudfakes.network", QtInfoMsg)
} // namespace

TestNetworkReply::TestNetworkReply()
    : QNetworkReply(nullptr)
{
}

TestNetworkReply::~TestNetworkReply() = default;

void TestNetworkReply::setStatus(int statusCode, const QByteArray& reasonPhrase)
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, statusCode);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reasonPhrase);
}

void TestNetworkReply::setContentType(const QString& contentType)
{
    setHeader(QNetworkRequest::ContentTypeHeader, contentType);
}

// Status and headers should be set before the signals run. They are posted with zero timers, which
// gives the caller time to connect after receiving the reply; `readyRead` is posted first, so data
// is announced before the end.
void TestNetworkReply::answer(const QByteArray& content)
{
    m_offset = 0;
    m_content = content;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setHeader(QNetworkRequest::ContentLengthHeader, qint64(m_content.size()));
    QTimer::singleShot(0, this, [this] { emit readyRead(); });
    QTimer::singleShot(0, this, [this] {
        setFinished(true);
        emit finished();
    });
}

bool TestNetworkReply::isSequential() const
{
    return true;
}

qint64 TestNetworkReply::bytesAvailable() const
{
    // The unread rest of the content plus whatever the base class has buffered.
    return m_content.size() + QIODevice::bytesAvailable() - m_offset;
}

void TestNetworkReply::abort()
{
}

// Ten bytes read four at a time give 4, 4, 2 and then -1, the end of the data.
qint64 TestNetworkReply::readData(char* data, qint64 maxSize)
{
    if (m_offset >= m_content.size())
        return -1;
    const qint64 count = std::min(maxSize, qint64(m_content.size()) - m_offset);
    std::memcpy(data, m_content.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}

TestNetworkAccessManager::TestNetworkAccessManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

TestNetworkAccessManager::TestNetworkAccessManager()
    : QNetworkAccessManager(nullptr)
{
}

TestNetworkAccessManager::~TestNetworkAccessManager() = default;

// Responses are added, not replaced, and stay usable for any number of requests.
void TestNetworkAccessManager::setResponse(const Response& response)
{
    m_responses.append(response);
}

QNetworkReply* TestNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                       QIODevice* outgoingData)
{
    Q_UNUSED(operation)
    auto* reply = new TestNetworkReply;
    const QByteArray outgoing = outgoingData ? outgoingData->readAll() : QByteArray();
    const QString url = request.url().toString();
    qCDebug(lcFakeNetwork) << "URL:" << url;
    qCDebug(lcFakeNetwork) << "Out:" << outgoing.size() << "bytes";

    // The first match in order of adding wins, so a longer, more specific URL must be added before
    // its own prefix.
    const auto match = std::find_if(m_responses.cbegin(), m_responses.cend(),
                                    [&url](const Response& response) { return url.startsWith(response.url); });
    if (match == m_responses.cend()) {
        reply->setStatus(404, QByteArrayLiteral("Not found"));
        reply->setContentType(QStringLiteral("text/html"));
        // An empty expected body accepts any request. Otherwise the bytes must be equal, and a
        // mismatch ends in 400 without trying later responses.
        reply->answer(QByteArrayLiteral("Request not found"));
    } else if (match->requestBody.isEmpty() || match->requestBody == outgoing) {
        reply->setStatus(match->statusCode, match->reasonPhrase);
        reply->answer(match->replyBody);
    } else {
        reply->setStatus(400, QByteArrayLiteral("Bad request"));
        reply->answer(QByteArrayLiteral("Bad request"));
    }
    return reply;
}

} // namespace korv
