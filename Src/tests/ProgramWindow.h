#pragma once
// The program's windows on the test's own display, found, read and clicked
// with the X tools (xdotool, xwininfo), as a user would.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace desktest {

/// Runs a tool and answers its standard output (empty when it fails to start).
inline QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

/// Polls until `done` answers true, at most `timeoutMs`: the X server and
/// the program's log file give no signal of their own.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

/// The first window whose name matches the pattern, or empty.
inline QString findWindow(const QString& pattern, bool onlyVisible)
{
    QStringList arguments{QStringLiteral("search")};
    if (onlyVisible)
        arguments << QStringLiteral("--onlyvisible");
    arguments << QStringLiteral("--name") << pattern;
    return tool(QStringLiteral("xdotool"), arguments).split(QLatin1Char('\n')).value(0);
}

/// The display's root window, as xdotool names windows (a decimal id).
inline QString rootWindow()
{
    const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const qsizetype at = info.indexOf(QStringLiteral("Window id: "));
    if (at < 0)
        return QString();
    QString hex = info.mid(at + 11).section(QLatin1Char(' '), 0, 0);
    if (hex.startsWith(QLatin1String("0x")))
        hex = hex.mid(2);
    bool ok = false;
    const qulonglong id = hex.toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

/// The environment of a program run in its own home (and XDG folders in
/// it, its runtime folder too), rendering as it does for users (the QML tests' runner picks the basic
/// render loop and animation driver for its own tests), its log unfiltered.
inline QProcessEnvironment programEnvironment(const QString& homePath)
{
    const QDir home(homePath);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), homePath);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    // One program runs per user account (a lock in the runtime folder):
    // programs of other homes run beside it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("QSG_RENDER_LOOP"));
    environment.remove(QStringLiteral("QSG_USE_SIMPLE_ANIMATION_DRIVER"));
    return environment;
}

/// Clicks the window's own close button (top right of its title bar);
/// answers false when the window is gone (its geometry cannot be read).
inline bool clickCloseButton(const QString& window)
{
    const QString geometry =
        tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    int width = 0;
    for (const QString& line : geometry.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            width = line.mid(6).toInt();
    }
    if (width <= 0)
        return false;
    tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                     QString::number(width - 20), QStringLiteral("15"), QStringLiteral("click"),
                                     QStringLiteral("1")});
    return true;
}

/// Clicks the window's close button until `closing` answers true. A click
/// that comes before the window takes clicks (the main view still loading,
/// a busy machine) is lost, as it is for a user, who clicks again: so does
/// this, every 3 s, at most 20 times. Answers whether the program took a
/// click.
inline bool clickCloseButtonUntil(const QString& window, const std::function<bool()>& closing)
{
    for (int tries = 0; tries < 20; ++tries) {
        if (closing())
            return true;
        const bool clicked = clickCloseButton(window);
        EXPECT_TRUE(clicked || tries > 0) << "the window " << qPrintable(window) << " was gone before its close button was clicked";
        if (pollUntil(closing, 3000))
            return true;
    }
    return false;
}

/// Whether the window is no longer on screen.
inline bool windowGone(const QString& window)
{
    int code = 0;
    const QString state = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, &code);
    return code != 0 || !state.contains(QStringLiteral("IsViewable"));
}

} // namespace desktest
