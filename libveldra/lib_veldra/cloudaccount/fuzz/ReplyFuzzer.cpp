// libFuzzer target for the answers of the cloud services: the first byte
// chooses the reader and the HTTP status, the rest is the answer. Odd first
// bytes go to the login client's reader of the identity provider's reply,
// which must end in exactly one of its two signals; even ones to the queue
// client's reader of a SendMessage answer (compiled in: it is internal to
// its library), which is a success only for HTTP 200 with a message id
// answer and otherwise always carries a message.

#include "cloudaccount/SqsClient_p.h"

#include <cloudaccount/OktaLoginClient.h>
#include <veldrafuzz/FuzzSupport.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class ReplyReader : public korv::OktaLoginClient
{
public:
    ReplyReader() : korv::OktaLoginClient(nullptr) {}
    using korv::OktaLoginClient::parseAuthenticationReply;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2) {
        static ReplyReader reader;
        int answers = 0;
        QMetaObject::Connection ok = QObject::connect(&reader, &korv::IUserLoginClient::authenticated,
                                                      [&answers](const korv::User& user) {
                                                          if (!user.isValid())
                                                              std::abort(); // a login without a uid
                                                          ++answers;
                                                      });
        QMetaObject::Connection failed = QObject::connect(&reader, &korv::IUserLoginClient::authenticationFailed,
                                                          [&answers](const QString&) { ++answers; });
        reader.parseAuthenticationReply(answer, korv::Credentials(QStringLiteral("u"), QStringLiteral("p")));
        QObject::disconnect(ok);
        QObject::disconnect(failed);
        if (answers != 1)
            std::abort();
        return 0;
    }
    const int status = data[0] < 128 ? 200 : 400 + data[0] % 200;
    const korv::SqsSendMessageOutcome outcome =
        korv::SqsClient::outcomeOf(status, answer, data[0] % 4 == 2, QStringLiteral("network error"));
    if (outcome.success && (status != 200 || data[0] % 4 == 2 || !outcome.errorMessage.isEmpty()))
        std::abort();
    if (!outcome.success && outcome.errorMessage.isEmpty())
        std::abort();
    return 0;
}
