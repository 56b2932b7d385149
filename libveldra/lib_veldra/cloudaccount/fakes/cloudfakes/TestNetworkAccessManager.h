#pragma once

#include <cloudfakes/cloudfakes_export.h>

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

namespace korv {

/// A network access manager that never touches the network: every request
/// is answered locally from canned responses, whatever its operation.
///
/// - The first response (in `setResponse` order) whose `url` is a prefix of
///   the request URL's text (case-sensitive, scheme included; an empty
///   prefix matches everything) decides alone. When its `requestBody` is
///   empty or equals the outgoing data, the reply carries its status, reason
///   and body; otherwise status 400 "Bad request" with the body
///   "Bad request".
/// - No match: status 404 "Not found", content type "text/html", body
///   "Request not found".
/// - Status and reason are attributes only: the reply's network error stays
///   NoError, and its URL, request and operation are not set.
/// - The reply's `readyRead` and then `finished` come on later turns of the
///   event loop, never within `get`/`post`/...; the caller owns the reply,
///   which reads once from start to end.
///
/// Unlike the real exchange, requests are logged only under the category
/// "cloudfakes.network" (debug, off by default), and only by URL and the
/// size of the outgoing data, which may carry credentials.
class CLOUDFAKES_EXPORT TestNetworkAccessManager : public QNetworkAccessManager
{
public:
    struct Response
    {
        QString url;            ///< prefix of the request URL text answered
        QByteArray requestBody; ///< the outgoing data required; empty: any
        QByteArray replyBody;
        int statusCode = 200;
        QByteArray reasonPhrase;
    };

    explicit TestNetworkAccessManager(QObject* parent);
    TestNetworkAccessManager();
    ~TestNetworkAccessManager() override;

    /// Appends a response; nothing is ever replaced or removed.
    void setResponse(const Response& response);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QList<Response> m_responses;
};

} // namespace korv
