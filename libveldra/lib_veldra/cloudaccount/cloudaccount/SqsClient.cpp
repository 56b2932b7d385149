/*
 * Sends messages to a queue as signed form posts and turns each XML answer into one outcome.
 * `sendMessage` builds the form once, signs exactly those bytes through `authorization`, posts
 * them and files the handler under the reply. When the reply finishes, `onFinished` takes the
 * handler back out, collects the bounded answer from the reply's guard and passes it to
 * `outcomeOf`, which reads the XML. The handler table is the state that joins the two halves, so
 * an entry has to be there before its reply finishes.
 */
#include "cloudaccount/SqsClient_p.h"

#include <coretools/ReplyGuard.h>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

namespace korv {

namespace {

const QByteArray contentType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8");

// Takes the key first, while the Qt function takes the data first. The result is the raw 32-byte
// digest, which `authorization` feeds in as the key of its next step; only the last one is turned
// into hex.
QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Joins pairs with '&' and percent-encodes both sides, so a separator inside a value cannot split
// the form: "a b&c" becomes "a%20b%26c". The value is expected to be UTF-8 text.
void appendParameter(QByteArray& form, const QByteArray& name, const QByteArray& value)
{
    if (!form.isEmpty())
        form += '&';
    form += QUrl::toPercentEncoding(QString::fromLatin1(name)) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(value));
}

/// The text of the first <Message> inside an <Error>, if any.
QString errorMessageOf(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // Set at the first <Error> and not cleared again, so a <Message> outside any error is skipped.
    // Malformed XML ends the loop, and the empty text returned then makes `outcomeOf` choose its
    // own wording.
    bool inError = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("Error"))
                inError = true;
            else if (inError && reader.name() == QLatin1String("Message"))
                return reader.readElementText();
        }
    }
    return QString();
}

QString messageIdOf(const QByteArray& xml, bool* isSendMessageResponse)
{
    QXmlStreamReader reader(xml);
    *isSendMessageResponse = false;
    QString messageId;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("SendMessageResponse"))
            *isSendMessageResponse = true;
        else if (reader.name() == QLatin1String("MessageId"))
            messageId = reader.readElementText();
    }
    // An answer that is cut off or empty leaves the reader in error. It must not count as a
    // response, even when its root element was already seen.
    if (reader.hasError())
        *isSendMessageResponse = false;
    return messageId;
}

} // namespace

SqsClient::SqsClient(const SqsCredentials& credentials, const SqsClientConfiguration& configuration, QObject* parent)
    : QObject(parent)
    , m_credentials(credentials)
    , m_configuration(configuration)
    , m_manager(new QNetworkAccessManager(this))
{
}

// The connections are cut before the handlers are cleared, so a reply ending during the teardown
// cannot call `onFinished` on a client that is half gone.
SqsClient::~SqsClient()
{
    // The replies go with the manager; their handlers are dropped.
    for (auto it = m_handlers.keyBegin(); it != m_handlers.keyEnd(); ++it)
        (*it)->disconnect(this);
    m_handlers.clear();
}

// Applies from the next `sendMessage` on; a request already posted keeps the signature made with
// the earlier pair.
void SqsClient::setCredentials(const SqsCredentials& credentials)
{
    m_credentials = credentials;
}

QByteArray SqsClient::sendMessageBody(const QString& queueUrl, const QByteArray& body,
                                      const SqsMessageAttributes& attributes)
{
    QByteArray form;
    appendParameter(form, "Action", "SendMessage");
    appendParameter(form, "Version", "2012-11-05");
    appendParameter(form, "QueueUrl", queueUrl.toUtf8());
    appendParameter(form, "MessageBody", body);
    // Attributes are numbered from 1, and the three parameters of one attribute share its number.
    // A first attribute "kind" of type "String" with value "a" adds MessageAttribute.1.Name=kind,
    // MessageAttribute.1.Value.DataType=String and MessageAttribute.1.Value.StringValue=a.
    int index = 1;
    for (const auto& [name, value] : attributes) {
        const QByteArray prefix = "MessageAttribute." + QByteArray::number(index++) + '.';
        appendParameter(form, prefix + "Name", name.toUtf8());
        appendParameter(form, prefix + "Value.DataType", value.dataType.toUtf8());
        appendParameter(form, prefix + "Value.StringValue", value.stringValue.toUtf8());
    }
    return form;
}

// Hashes the request in its canonical form, puts that hash into the string to sign and signs it
// with a key derived from the secret. The host, content type, time and body given here must be the
// ones sent, since the service repeats the calculation on what it receives.
QByteArray SqsClient::authorization(const SqsCredentials& credentials, const QString& region, const QString& service,
                                    const QByteArray& host, const QByteArray& contentType, const QDateTime& time,
                                    const QByteArray& body)
{
    const QByteArray amzDate = time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    // The yyyyMMdd part of the time. Scope and key both use it, so they cannot fall on different
    // days around midnight.
    const QByteArray dateStamp = amzDate.left(8);
    const QByteArray signedHeaders = "content-type;host;x-amz-date";
    // The empty third line stands for the absent query string. The headers are in alphabetical
    // order, the same order as in `signedHeaders`; adding a signed header means changing both
    // places and the request in `sendMessage`.
    const QByteArray canonicalRequest = "POST\n/\n\n"
                                        "content-type:" + contentType.simplified() + "\n"
                                        "host:" + host.simplified() + "\n"
                                        "x-amz-date:" + amzDate + "\n\n"
        + signedHeaders + '\n' + sha256Hex(body);
    const QByteArray scope = dateStamp + '/' + region.toUtf8() + '/' + service.toUtf8() + "/aws4_request";
    const QByteArray stringToSign = "AWS4-HMAC-SHA256\n" + amzDate + '\n' + scope + '\n' + sha256Hex(canonicalRequest);

    // Each step keys the next: date, region, service, then the fixed ending. The order matches
    // that of the scope, and a key made this way is good only for that day, region and service.
    QByteArray key = hmac("AWS4" + credentials.secretAccessKey.toUtf8(), dateStamp);
    key = hmac(key, region.toUtf8());
    key = hmac(key, service.toUtf8());
    key = hmac(key, "aws4_request");
    const QByteArray signature = hmac(key, stringToSign).toHex();
    return "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope
        + ", SignedHeaders=" + signedHeaders + ", Signature=" + signature;
}

void SqsClient::sendMessage(const QString& queueUrl, const QByteArray& body, const SqsMessageAttributes& attributes,
                            Handler handler)
{
    const QUrl queue(queueUrl);
    // The post goes to "/" because that is the path `authorization` signs; the queue's own path
    // travels only in the QueueUrl parameter.
    QUrl origin;
    origin.setScheme(queue.scheme());
    origin.setHost(queue.host());
    origin.setPort(queue.port());
    origin.setPath(QStringLiteral("/"));
    QByteArray host = queue.host(QUrl::FullyEncoded).toUtf8();
    // `port()` is -1 when the URL names none. An explicit port belongs to the signed host: port
    // 9324 gives the host name followed by ":9324".
    if (queue.port() != -1)
        host += ':' + QByteArray::number(queue.port());

    const QByteArray form = sendMessageBody(queueUrl, body, attributes);
    // One reading of the clock serves both the X-Amz-Date header and the signature; two readings
    // could differ by a second and spoil the signature.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QNetworkRequest request(origin);
    request.setRawHeader("Content-Type", contentType);
    request.setRawHeader("Host", host);
    request.setRawHeader("X-Amz-Date", now.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1());
    request.setRawHeader("Authorization", authorization(m_credentials, m_configuration.region, QStringLiteral("sqs"),
                                                        host, contentType, now, form));
    ReplyGuard::prepare(request, true);

    QNetworkReply* reply = m_manager->post(request, form);
    ReplyGuard::Limits limits;
    limits.maxBytes = MaxAnswerBytes;
    limits.credentials = true;
    // `onFinished` later looks for this guard among the direct children of the reply and reads the
    // answer from it, not from the reply.
    ReplyGuard::watch(reply, limits);
    m_handlers.insert(reply, std::move(handler));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

SqsSendMessageOutcome SqsClient::outcomeOf(int status, const QByteArray& answer, bool networkError,
                                           const QString& networkErrorText)
{
    SqsSendMessageOutcome outcome;
    bool isSendMessageResponse = false;
    const QString messageId = messageIdOf(answer, &isSendMessageResponse);
    // All three conditions are needed: a page from something in between can also come with status
    // 200, but holds no SendMessageResponse.
    if (!networkError && status == 200 && isSendMessageResponse) {
        outcome.success = true;
        outcome.messageId = messageId;
        return outcome;
    }
    // The service's own message wins over the network text, since a refusal such as 403 is also a
    // network error to Qt. A 503 with an empty body and no network error gives "Unexpected answer
    // (HTTP 503)".
    outcome.errorMessage = errorMessageOf(answer);
    if (outcome.errorMessage.isEmpty())
        outcome.errorMessage =
            networkError ? networkErrorText : QStringLiteral("Unexpected answer (HTTP %1)").arg(status);
    return outcome;
}

void SqsClient::onFinished(QNetworkReply* reply)
{
    // Deletion is deferred because the reply is still emitting `finished`.
    reply->deleteLater();
    // Taking the entry out before the call keeps the handler to a single run and lets it start
    // another `sendMessage`.
    const Handler handler = m_handlers.take(reply);
    if (!handler)
        return;
    ReplyGuard* guard = reply->findChild<ReplyGuard*>(QString(), Qt::FindDirectChildrenOnly);
    const QByteArray answer = guard ? guard->take() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked before the answer is interpreted, so that a transfer the guard ended is reported
    // with the guard's reason, whatever part of the answer had arrived.
    if (guard && !guard->failure().isEmpty()) {
        SqsSendMessageOutcome refused;
        refused.errorMessage = guard->failure();
        handler(refused);
        return;
    }
    handler(outcomeOf(status, answer, reply->error() != QNetworkReply::NoError,
                      guard ? guard->errorString() : reply->errorString()));
}

} // namespace korv
