// The login model over the real user manager with the test login client
// (which answers within the call) and the local account (which answers from
// the event loop), and the start-up popup model over the core settings.

#include <lumerisitems/StartupPopupModel.h>
#include <lumerisitems/UserLoginModel.h>

#include <cloudaccount/LocalLoginClient.h>
#include <cloudfakes/TestUserLoginClient.h>
#include <core/CoreSettings.h>
#include <core/UserManager.h>
#include <peers/TemporarySettings.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korv;
using State = UserLoginModel::LoginState;

namespace {

// Fixture that joins a user manager, the test client and a user file in a temporary directory.
// Tests get a recording model from model(), drive it through login() and logout(), and then
// compare the states and errors lists with what they expect. Each test starts with a new fixture,
// so no user or recorded signal carries over.
class LoginModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        ASSERT_TRUE(dir.isValid());
        // The path is set before any test signs in, so that the stored user lands in the temporary
        // directory.
        manager.setUserFilePath(dir.filePath(QStringLiteral("user.dat")));
    }

    /// A model over the manager that records every state it reports and
    /// every error text at each `errorMessageChanged`.
    std::unique_ptr<UserLoginModel> model()
    {
        auto made = std::make_unique<UserLoginModel>(&manager, nullptr);
        // The model is both sender and context, so the connection ends with it, and the raw
        // pointer captured here stays valid because moving the unique_ptr out does not move the
        // object. Connecting after construction means that the initial state is not recorded.
        QObject::connect(made.get(), &UserLoginModel::stateChanged, made.get(),
                         [this, m = made.get()] { states.append(m->state()); });
        QObject::connect(made.get(), &UserLoginModel::errorMessageChanged, made.get(),
                         [this, m = made.get()] { errors.append(m->errorMessage()); });
        return made;
    }

    // Signs in through the manager and not through a model, so a test can have a user in place
    // before its model exists.
    void signInJane() { manager.login(Credentials(QLatin1String(TestUserLoginClient::userName), goodPassword())); }
    static QString goodPassword() { return TestUserLoginClient::testPassword(); }

    korv::testing::TemporarySettings settings{QStringLiteral("lumerisplugin_login_tests")};
    QTemporaryDir dir;
    // Declared before the manager, which holds its address: members are destroyed in reverse
    // order, so the client outlives the manager.
    TestUserLoginClient client;
    UserManager manager{&client};
    QList<State> states;
    QStringList errors;
};

TEST_F(LoginModelTest, WithoutUserManagerStaysUnknownAndInert)
{
    // With no manager there is nobody to answer, so login() must not even enter LoggingIn, a state
    // that nothing would end.
    UserLoginModel login(nullptr, nullptr);
    QSignalSpy stateSpy(&login, &UserLoginModel::stateChanged);
    QSignalSpy errorSpy(&login, &UserLoginModel::errorMessageChanged);
    login.login(QStringLiteral("jane.doe"), goodPassword());
    login.logout();
    EXPECT_EQ(login.state(), UserLoginModel::Unknown);
    EXPECT_TRUE(login.name().isEmpty());
    EXPECT_TRUE(login.signUpLink().isEmpty());
    EXPECT_TRUE(login.forgotPasswordLink().isEmpty());
    EXPECT_FALSE(login.localAccount());
    EXPECT_TRUE(login.errorMessage().isEmpty());
    EXPECT_EQ(stateSpy.count(), 0);
    EXPECT_EQ(errorSpy.count(), 0);
}

TEST_F(LoginModelTest, StartsFromTheStoredUser)
{
    // The temporary model lives only to the end of this statement; its state is the one it took on
    // construction.
    EXPECT_EQ(model()->state(), UserLoginModel::NotLogged);

    signInJane();
    ASSERT_TRUE(manager.isUserLoggedIn());
    // A second manager on the same file stands for the next program run: it knows the user only
    // through what the first one stored.
    UserManager nextRun(&client);
    nextRun.setUserFilePath(manager.userFilePath());
    ASSERT_TRUE(nextRun.loadUser());
    // Built after loadUser(), so the model cannot have seen a signal about this user and has to
    // read the manager when it is constructed.
    UserLoginModel login(&nextRun, nullptr);
    EXPECT_EQ(login.state(), UserLoginModel::LoggedIn);
    EXPECT_EQ(login.name(), QLatin1String(TestUserLoginClient::displayName));
}

// One row of the transition table: the starting point, one action on the model, and what must be
// seen afterwards.
struct Transition
{
    const char* name;
    bool loggedInBefore;
    std::function<void(UserLoginModel&)> action;
    QList<State> reported; // every state reported, in order
    // An empty text here also matches a null QString, since Qt compares the two as equal.
    const char* errorAfter;
};

class LoginTransitionTest : public LoginModelTest, public ::testing::WithParamInterface<Transition>
{
};

TEST_P(LoginTransitionTest, ReportsEachState)
{
    const Transition& row = GetParam();
    // The sign-in comes before the model is made, so such rows start from LoggedIn and the sign-in
    // itself is not among the recorded states.
    if (row.loggedInBefore)
        signInJane();
    auto login = model();
    states.clear();
    row.action(*login);
    // The whole list is compared, so a repeated, missing or swapped state fails too. For
    // wrongPassword it is LoggingIn, then NotLogged; for logoutWhileSignedOut it must stay empty,
    // because nothing changed.
    EXPECT_EQ(states, row.reported);
    EXPECT_EQ(login->errorMessage(), QLatin1String(row.errorAfter));
}

const Transition transitions[] = {
    {"signIn", false, [](UserLoginModel& m) { m.login(QStringLiteral("jane.doe"), TestUserLoginClient::testPassword()); },
     {UserLoginModel::LoggingIn, UserLoginModel::LoggedIn}, ""},
    {"wrongPassword", false, [](UserLoginModel& m) { m.login(QStringLiteral("jane.doe"), QStringLiteral("nope")); },
     {UserLoginModel::LoggingIn, UserLoginModel::NotLogged}, "Bad credentials"},
    {"signInAgain", true, [](UserLoginModel& m) { m.login(QStringLiteral("jane.doe"), TestUserLoginClient::testPassword()); },
     {UserLoginModel::LoggingIn, UserLoginModel::LoggedIn}, ""},
    // The manager keeps its user after a failure; the model follows the answer.
    {"wrongPasswordWhileSignedIn", true, [](UserLoginModel& m) { m.login(QString(), QString()); },
     {UserLoginModel::LoggingIn, UserLoginModel::NotLogged}, "Bad credentials"},
    {"logout", true, [](UserLoginModel& m) { m.logout(); }, {UserLoginModel::NotLogged}, ""},
    {"logoutWhileSignedOut", false, [](UserLoginModel& m) { m.logout(); }, {}, ""},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, LoginTransitionTest, ::testing::ValuesIn(transitions),
                         [](const ::testing::TestParamInfo<Transition>& info) { return info.param.name; });

TEST_F(LoginModelTest, EachLoginClearsTheTextOnceAndAnEqualFailureIsReportedOnce)
{
    auto login = model();
    login->login(QStringLiteral("jane.doe"), QStringLiteral("nope"));
    // Two signals for one failed login: the empty text when the login starts, then the reason when
    // the client refuses.
    EXPECT_EQ(errors, QStringList({QString(), QStringLiteral("Bad credentials")}));

    // The same failure again, without a new login: no signal.
    errors.clear();
    // Emitting the client's signal directly delivers a failure without login(), and so without the
    // clearing that login() does first.
    emit client.authenticationFailed(QStringLiteral("Bad credentials"));
    EXPECT_TRUE(errors.isEmpty());
    emit client.authenticationFailed(QStringLiteral("Service unavailable"));
    EXPECT_EQ(errors, QStringList({QStringLiteral("Service unavailable")}));

    // A new login always reports the cleared text once, even when the text
    // was empty already.
    errors.clear();
    // The text is still "Service unavailable" here, so this clearing is a real change; at the next
    // login it is already empty and must be reported all the same.
    login->login(QStringLiteral("jane.doe"), goodPassword());
    EXPECT_EQ(errors, QStringList({QString()}));
    errors.clear();
    login->login(QStringLiteral("jane.doe"), goodPassword());
    EXPECT_EQ(errors, QStringList({QString()}));
    EXPECT_EQ(login->state(), UserLoginModel::LoggedIn);
}

TEST_F(LoginModelTest, NameAndLinksComeFromTheUserManager)
{
    auto login = model();
    QSignalSpy nameSpy(login.get(), &UserLoginModel::nameChanged);
    EXPECT_TRUE(login->name().isEmpty());
    EXPECT_EQ(login->signUpLink(), QStringLiteral("SignUpLink"));
    EXPECT_EQ(login->forgotPasswordLink(), QStringLiteral("ForgotPasswordLink"));
    EXPECT_FALSE(login->localAccount()) << "a login service asks for a password";

    login->login(QStringLiteral("jane.doe"), goodPassword());
    // One signal for the whole login: passing through LoggingIn does not report a name of its own.
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(login->name(), QLatin1String(TestUserLoginClient::displayName));
    login->logout();
    EXPECT_EQ(nameSpy.count(), 2);
    EXPECT_TRUE(login->name().isEmpty());
}

TEST_F(LoginModelTest, StaysLoggingInUntilALaterAnswerArrives)
{
    LocalLoginClient local;
    UserManager localManager(&local);
    // A file of its own keeps this manager away from the fixture's user.dat.
    localManager.setUserFilePath(dir.filePath(QStringLiteral("local.dat")));
    UserLoginModel login(&localManager, nullptr);
    // The spy has to exist before login(), and nothing may run the event loop between login() and
    // wait(), because wait() counts only a signal that arrives while it waits.
    QSignalSpy success(&localManager, &UserManager::userLoginSuccess);
    EXPECT_TRUE(login.localAccount());

    login.login(QStringLiteral("  Ann  "), QString());
    // The event loop has not run since the call, so the answer is still to come.
    EXPECT_EQ(login.state(), UserLoginModel::LoggingIn);
    ASSERT_TRUE(success.wait(5000));
    EXPECT_EQ(login.state(), UserLoginModel::LoggedIn);
    // The spaces around the name are dropped, so "  Ann  " signs in as "Ann"; a name of spaces
    // alone, as below, is refused.
    EXPECT_EQ(login.name(), QStringLiteral("Ann"));

    QSignalSpy failure(&localManager, &UserManager::userLoginFailed);
    login.login(QStringLiteral("   "), QString());
    EXPECT_EQ(login.state(), UserLoginModel::LoggingIn);
    ASSERT_TRUE(failure.wait(5000));
    EXPECT_EQ(login.state(), UserLoginModel::NotLogged);
    // First argument of the first failure signal: the model must pass on the manager's text
    // unchanged.
    EXPECT_EQ(login.errorMessage(), failure.at(0).at(0).toString());
}

TEST(StartupPopupModelTest, WithoutSettingsAsksAndSavesNothing)
{
    StartupPopupModel popup(nullptr, nullptr);
    QSignalSpy spy(&popup, &StartupPopupModel::showPopupChanged);
    EXPECT_TRUE(popup.showPopup());
    // With nowhere to store the choice the popup keeps asking, and no change is reported.
    popup.save(false);
    EXPECT_TRUE(popup.showPopup());
    EXPECT_EQ(spy.count(), 0);
}

TEST(StartupPopupModelTest, SaveAcceptsTheOptInAndStoresTheChoice)
{
    CoreSettings settings(QStringLiteral("/nowhere"));
    StartupPopupModel popup(&settings, nullptr);
    QSignalSpy shown(&popup, &StartupPopupModel::showPopupChanged);
    QList<bool> order; // what each change reported: true for the opt-in
    QObject::connect(&settings, &CoreSettings::optInAcceptedChanged, &popup, [&] { order.append(true); });
    QObject::connect(&settings, &CoreSettings::analyticsChanged, &popup, [&] { order.append(false); });
    // Analytics must be on at the start, otherwise save(false) would change nothing and the order
    // below would lack its second entry.
    ASSERT_TRUE(settings.analytics());
    EXPECT_TRUE(popup.showPopup());

    popup.save(false);
    EXPECT_TRUE(settings.optInAccepted());
    EXPECT_FALSE(settings.analytics());
    EXPECT_FALSE(popup.showPopup());
    EXPECT_EQ(shown.count(), 1);
    // The opt-in is stored before the choice, so whoever reacts to analyticsChanged already finds
    // the opt-in accepted.
    EXPECT_EQ(order, QList<bool>({true, false}));

    // Accepted already: only the choice changes.
    popup.save(true);
    EXPECT_TRUE(settings.analytics());
    // Still the one signal from the first save, since the popup was hidden already.
    EXPECT_EQ(shown.count(), 1);

    // Whoever changes the settings, the popup follows.
    settings.setOptInAccepted(false);
    EXPECT_EQ(shown.count(), 2);
    EXPECT_TRUE(popup.showPopup());
}

} // namespace
