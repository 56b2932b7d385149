// The program started as users start it on a screen smaller than the
// window's preferred size (the test's own display, its size given to the
// display's runner by the test's command): the main window opens inside the
// screen, and its own close button, at its top right, ends the program.

#include "ProgramWindow.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace desktest;

/// The KEY=value lines of xdotool's --shell output as numbers.
std::map<QString, int> shellValues(const QString& output)
{
    std::map<QString, int> values;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values[line.left(equals)] = line.mid(equals + 1).toInt();
    }
    return values;
}

TEST(LumerisdeskFirstSize, TheWindowOpensInsideASmallScreen)
{
    for (const char* program : {"xdotool", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    const QString expected = qEnvironmentVariable("VELDRA_TEST_SCREEN").section(QLatin1Char('x'), 0, 1);
    ASSERT_FALSE(expected.isEmpty()) << "the test's command gives the screen's size in VELDRA_TEST_SCREEN";
    const QStringList display = tool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")})
                                    .split(QLatin1Char(' '));
    ASSERT_EQ(display.size(), 2);
    ASSERT_EQ(display.join(QLatin1Char('x')), expected) << "the display is not the size the test asked for";
    const int screenWidth = display[0].toInt();
    const int screenHeight = display[1].toInt();

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home.path()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(LUMERISDESK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    // The splash comes first; the main window is looked for once it did.
    ASSERT_TRUE(pollUntil([] { return !findWindow(QStringLiteral("^Splash Window$"), false).isEmpty(); }))
        << "no splash window";
    QString window;
    ASSERT_TRUE(pollUntil([&] {
        window = findWindow(QStringLiteral("^Lumeris$"), true);
        return !window.isEmpty();
    })) << "no main window";
    // The splash holds the clicks until it goes.
    ASSERT_TRUE(pollUntil([] { return findWindow(QStringLiteral("^Splash Window$"), true).isEmpty(); }))
        << "the splash stayed";
    std::map<QString, int> geometry = shellValues(tool(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
    EXPECT_GE(geometry[QStringLiteral("X")], 0);
    EXPECT_GE(geometry[QStringLiteral("Y")], 0);
    EXPECT_GT(geometry[QStringLiteral("WIDTH")], 0);
    EXPECT_GT(geometry[QStringLiteral("HEIGHT")], 0);
    EXPECT_LE(geometry[QStringLiteral("X")] + geometry[QStringLiteral("WIDTH")], screenWidth)
        << "the window runs off the screen's right: " << geometry[QStringLiteral("WIDTH")] << " wide at x "
        << geometry[QStringLiteral("X")];
    EXPECT_LE(geometry[QStringLiteral("Y")] + geometry[QStringLiteral("HEIGHT")], screenHeight)
        << "the window runs off the screen's bottom: " << geometry[QStringLiteral("HEIGHT")] << " high at y "
        << geometry[QStringLiteral("Y")];

    QDir().mkpath(QStringLiteral(VELDRA_SCREENSHOTS_DIR));
    tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                    QStringLiteral(VELDRA_SCREENSHOTS_DIR "/lumerisdesk-first-size-%1.png")
                                        .arg(expected)});

    EXPECT_TRUE(clickCloseButtonUntil(window, [&] { return windowGone(window) || program.waitForFinished(0); }))
        << "the window's close button did not close it";
    ASSERT_TRUE(program.waitForFinished(60000)) << "the window's close button did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
