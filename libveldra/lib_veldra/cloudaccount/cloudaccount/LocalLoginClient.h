#pragma once

#include <cloudaccount/IUserLoginClient.h>
#include <cloudaccount/cloudaccount_export.h>

namespace korv {

/// A local account: signs in any typed user name without a server.
///
/// - `authenticate` answers later (from the event loop), like a network
///   client: a name that is empty once trimmed fails ("Enter a user name");
///   any other name succeeds with a user whose name is the trimmed name,
///   whose uid is `localUid` of it and whose e-mail is empty.
/// - The password is neither checked nor kept: the user's credentials hold
///   the name only. No request is made.
/// - There is nowhere to sign up or recover a password: both links are
///   empty; `opensLocalAccounts` answers true.
class CLOUDACCOUNT_EXPORT LocalLoginClient : public IUserLoginClient
{
    Q_OBJECT

public:
    explicit LocalLoginClient(QObject* parent = nullptr);
    ~LocalLoginClient() override;

    void authenticate(const Credentials& credentials) override;
    QString signUpLink() const override;
    QString forgotPasswordLink() const override;
    bool opensLocalAccounts() const override;

    /// The uid of a local user name: "local-" and the first 32 hexadecimal
    /// digits of the SHA-256 of the trimmed name in UTF-8. The same name
    /// gives the same uid in every run.
    static QString localUid(const QString& userName);
};

} // namespace korv
