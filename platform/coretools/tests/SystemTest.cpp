#include <coretools/Conditions.h>
#include <coretools/SystemInfo.h>

#include <QElapsedTimer>
#include <QSysInfo>

#include <gtest/gtest.h>

using korv::Conditions;
using korv::SystemInfo;

TEST(Conditions, WaitForPollsUntilTrueOrTimeOut)
{
    int calls = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Conditions::waitFor([&] { return ++calls == 3; }, 20, 5000));
    EXPECT_EQ(calls, 3);
    EXPECT_GE(clock.elapsed(), 35);
    EXPECT_LT(clock.elapsed(), 2000);

    // True at once: no wait at all.
    calls = 0;
    clock.restart();
    EXPECT_TRUE(Conditions::waitFor([&] { return ++calls > 0; }, 1000, 5000));
    EXPECT_EQ(calls, 1);
    EXPECT_LT(clock.elapsed(), 500);

    // Never true: about the time-out, with a last check at its end.
    calls = 0;
    clock.restart();
    EXPECT_FALSE(Conditions::waitFor([&] { return ++calls < 0; }, 50, 300));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 2000);
    // At least the first check and the last one at the time-out; a busy
    // machine may sleep longer than asked, so fewer checks in between are
    // fine, but never more than the interval allows.
    EXPECT_GE(calls, 2);
    EXPECT_LE(calls, 8);

    // A time-out of 0 is one check; an interval longer than the time-out
    // still ends at the time-out.
    calls = 0;
    EXPECT_FALSE(Conditions::waitFor([&] { return ++calls < 0; }, 10, 0));
    EXPECT_EQ(calls, 1);
    calls = 0;
    clock.restart();
    EXPECT_FALSE(Conditions::waitFor([&] { return ++calls < 0; }, 10000, 100));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(calls, 2);
}

TEST(SystemInfo, WindowsVersionFromTheEnvironmentElseTheKernel)
{
    const QByteArray saved = qgetenv(SystemInfo::windowsVersionVariable);
    const bool wasSet = qEnvironmentVariableIsSet(SystemInfo::windowsVersionVariable);

    qputenv(SystemInfo::windowsVersionVariable, "10.0.19045");
    EXPECT_EQ(SystemInfo().windowsVersion(), "10.0.19045");
    // Read when the object is made.
    const SystemInfo made;
    qputenv(SystemInfo::windowsVersionVariable, "6.3.9600");
    EXPECT_EQ(made.windowsVersion(), "10.0.19045");
    EXPECT_EQ(SystemInfo().windowsVersion(), "6.3.9600");

    qunsetenv(SystemInfo::windowsVersionVariable);
    EXPECT_EQ(SystemInfo().windowsVersion(), QSysInfo::kernelVersion());

    if (wasSet)
        qputenv(SystemInfo::windowsVersionVariable, saved);
}
