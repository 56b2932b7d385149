/*
 * Checks the two fakes through their public signals: the uploader under the four combinations of
 * its switches, the login client under rows that vary the user, the password and where the
 * password is configured. Both tables are value-parameterised, so a new case is a new row whose
 * name becomes part of the test's name. The login tests depend on process-wide state, an
 * environment variable and the application settings, so their fixture clears the variable before
 * and after a test and holds temporary settings for its duration.
 */
#include <cloudfakes/TestFlightLogbookUploader.h>
#include <cloudfakes/TestUserLoginClient.h>

#include <peers/TemporarySettings.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using korv::Credentials;
using korv::TestFlightLogbookUploader;
using korv::TestUserLoginClient;
using korv::User;

namespace {

struct UploadCase
{
    const char* name;
    bool hasNetwork;
    bool succeeds;
    // The flag expected in `flightUploaded`. In the rows below it is true just when both switches
    // are: "refused" (true, false) expects false.
    bool reported;
};

class UploaderKnobs : public ::testing::TestWithParam<UploadCase>
{
};

TEST_P(UploaderKnobs, AnswersWithinTheCallThenReportsTheData)
{
    const UploadCase& c = GetParam();
    TestFlightLogbookUploader uploader;
    uploader.setHasNetwork(c.hasNetwork);
    uploader.setSucceeds(c.succeeds);
    QStringList order;
    // Both lambdas append to one list, so the comparison checks the order of the two signals as
    // well as their arguments; two separate spies would lose that order.
    QObject::connect(&uploader, &korv::IFlightLogbookUploader::flightUploaded, &uploader,
                     [&order](const QString& uid, bool ok) { order << QStringLiteral("uploaded %1 %2").arg(uid).arg(ok); });
    QObject::connect(&uploader, &TestFlightLogbookUploader::dataUploaded, &uploader,
                     [&order](const QString& uid, const QString& data) { order << QStringLiteral("data %1 %2").arg(uid, data); });

    korv::IFlightLogbookUploader& asInterface = uploader;
    asInterface.uploadFlight(QStringLiteral("F-1"), QStringLiteral("{\"a\":1}"));
    // The flag is formatted as 1 or 0 on both sides, so "noNetwork" expects "uploaded F-1 0" and
    // still expects the data line after it. No event loop runs before this check, so both signals
    // have to come from within the upload call.
    EXPECT_EQ(order, (QStringList{QStringLiteral("uploaded F-1 %1").arg(c.reported), QStringLiteral("data F-1 {\"a\":1}")}));
}

INSTANTIATE_TEST_SUITE_P(TestFlightLogbookUploader, UploaderKnobs,
                         ::testing::Values(UploadCase{"defaults", true, true, true},
                                           UploadCase{"noNetwork", false, true, false},
                                           UploadCase{"refused", true, false, false},
                                           UploadCase{"neither", false, false, false}),
                         [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.name); });

class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        // A variable inherited from the shell would win over the setting and the default, and rows
        // such as "defaultPassword" would fail.
        qunsetenv(TestUserLoginClient::passwordVariable);
    }
    void TearDown() override { qunsetenv(TestUserLoginClient::passwordVariable); }

    /// Logs in; the user on success, an invalid one and the message otherwise.
    std::pair<User, QString> login(const QString& user, const QString& password)
    {
        TestUserLoginClient client;
        // The spies must exist before `authenticate`, which emits its answer during the call;
        // connected later they would stay empty.
        QSignalSpy ok(&client, &korv::IUserLoginClient::authenticated);
        QSignalSpy failed(&client, &korv::IUserLoginClient::authenticationFailed);
        client.authenticate(Credentials(user, password));
        EXPECT_EQ(ok.size() + failed.size(), 1) << "one answer, within the call";
        if (!ok.isEmpty())
            return {ok.at(0).at(0).value<User>(), QString()};
        return {User(), failed.isEmpty() ? QString() : failed.at(0).at(0).toString()};
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test.
    korv::testing::TemporarySettings m_settings{QStringLiteral("cloudfakes_tests")};
};

struct LoginCase
{
    const char* name;
    // Null and empty differ here: null leaves the variable alone, "" sets it to an empty value,
    // which the client passes over for the next source.
    const char* environment; // null: unset
    const char* setting;     // null: unset
    const char* user;
    const char* password;
    bool accepted;
};

// LoginTest is already a `::testing::Test`, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LoginTable : public LoginTest, public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginTable, AcceptsOnlyTheTestUserWithTheConfiguredPassword)
{
    const LoginCase& c = GetParam();
    if (c.environment)
        qputenv(TestUserLoginClient::passwordVariable, c.environment);
    if (c.setting)
        QSettings().setValue(QLatin1String(TestUserLoginClient::passwordSetting), QString::fromLatin1(c.setting));

    // The password is looked up during this login, so the variable and the setting have to be in
    // place by now.
    const auto [user, failure] = login(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
    if (!c.accepted) {
        EXPECT_FALSE(user.isValid());
        EXPECT_EQ(failure, QStringLiteral("Bad credentials"));
        return;
    }
    EXPECT_TRUE(user.isValid());
    EXPECT_EQ(user.uid(), QStringLiteral("1"));
    EXPECT_EQ(user.name(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(user.email(), QStringLiteral("jane.doe@example.com"));
    EXPECT_EQ(user.credentials(), Credentials(QString::fromLatin1(c.user), QString::fromLatin1(c.password)));
}

// In "emptyPasswordWithEmptySetting" the empty setting falls through to "mildun", so the empty
// password given does not match and is refused.
INSTANTIATE_TEST_SUITE_P(
    TestUserLoginClient, LoginTable,
    ::testing::Values(
        LoginCase{"defaultPassword", nullptr, nullptr, "jane.doe", "mildun", true},
        LoginCase{"otherPassword", nullptr, nullptr, "jane.doe", "mildun2", false},
        LoginCase{"passwordCaseCounts", nullptr, nullptr, "jane.doe", "Mildun", false},
        LoginCase{"otherUser", nullptr, nullptr, "john.doe", "mildun", false},
        LoginCase{"userCaseCounts", nullptr, nullptr, "Jane.Doe", "mildun", false},
        LoginCase{"emptyUser", nullptr, nullptr, "", "mildun", false},
        LoginCase{"emptyPassword", nullptr, nullptr, "jane.doe", "", false},
        LoginCase{"emptyPasswordWithEmptySetting", nullptr, "", "jane.doe", "", false},
        LoginCase{"settingReplacesTheDefault", nullptr, "s3cret", "jane.doe", "s3cret", true},
        LoginCase{"defaultRefusedWhenASettingIsSet", nullptr, "s3cret", "jane.doe", "mildun", false},
        LoginCase{"environmentWinsOverTheSetting", "fromenv", "s3cret", "jane.doe", "fromenv", true},
        LoginCase{"settingRefusedWhenTheEnvironmentIsSet", "fromenv", "s3cret", "jane.doe", "s3cret", false},
        LoginCase{"emptyEnvironmentIsUnset", "", nullptr, "jane.doe", "mildun", true}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST(TestUserLoginClient, FixedLinks)
{
    const TestUserLoginClient client;
    EXPECT_EQ(client.signUpLink(), QStringLiteral("SignUpLink"));
    EXPECT_EQ(client.forgotPasswordLink(), QStringLiteral("ForgotPasswordLink"));
    // The class has no Q_OBJECT, so `metaObject()` is inherited from the interface; adding the
    // macro would break this check.
    EXPECT_EQ(client.metaObject(), &korv::IUserLoginClient::staticMetaObject) << "no meta object of its own";
}

} // namespace
