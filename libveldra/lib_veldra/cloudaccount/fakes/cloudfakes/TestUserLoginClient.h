#pragma once

#include <cloudfakes/cloudfakes_export.h>

#include <cloudaccount/IUserLoginClient.h>

namespace korv {

/// A login client that accepts exactly one test user, answering within the
/// call: `authenticated` with a user of uid "1", the display name "Jane Doe",
/// the given credentials and the e-mail "jane.doe@example.com", or
/// `authenticationFailed("Bad credentials")` for anything else (an empty
/// user name or password included).
///
/// The user name is "jane.doe". The password is not built in: it is read at
/// each `authenticate` from the environment variable named by
/// `passwordVariable`, else from the application setting `passwordSetting`,
/// else (both unset or empty) it is the test default "mildun". The password
/// is never logged.
class CLOUDFAKES_EXPORT TestUserLoginClient : public IUserLoginClient
{
public:
    static constexpr const char* userName = "jane.doe";
    static constexpr const char* displayName = "Jane Doe";
    static constexpr const char* email = "jane.doe@example.com";
    static constexpr const char* passwordVariable = "VELDRA_TEST_LOGIN_PASSWORD";
    static constexpr const char* passwordSetting = "cloud/test/loginPassword";
    static constexpr const char* defaultPassword = "mildun";

    explicit TestUserLoginClient(QObject* parent);
    TestUserLoginClient();
    ~TestUserLoginClient() override;

    void authenticate(const Credentials& credentials) override;
    QString signUpLink() const override;
    QString forgotPasswordLink() const override;

    /// The password the test user logs in with now (see above).
    static QString testPassword();

protected:
    TestUserLoginClient(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
