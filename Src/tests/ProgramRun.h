#pragma once
// Runs the program's whole body in the test's own process, on a temporary
// HOME, with the test's own event loop.

#include "lumerisdesk/Program.h"

#include <QApplication>
#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace desktest {

/// Turns the event loop until `done` answers true, at most `timeoutMs`.
/// The program runs on this thread: between two checks the loop turns at
/// least as long as the check took, so that on a slow or busy machine the
/// checks never take the program more than half of its time.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QElapsedTimer check;
        check.start();
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(10, check.elapsed())), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

/// The top-level window with this object name, or null.
inline QWindow* windowNamed(const QString& name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

class LumerisdeskRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QDir home(m_home.path());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toUtf8());
        // One program runs per user account, known by a lock in the runtime
        // folder: each run its own.
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    }

    QString homePath(const QString& relative) const { return QDir(m_home.path()).filePath(relative); }
    QString dataPath(const QString& relative) const
    {
        return homePath(QStringLiteral(".local/share/Korvane/Lumeris/") + relative);
    }
    QString settingsFile() const { return homePath(QStringLiteral(".config/Korvane/Lumeris.ini")); }

    /// Runs the program with these arguments (after the program's name) and
    /// this event loop; answers its exit code. `applicationMade` is called
    /// once the program has made its application.
    int run(const QStringList& arguments, const std::function<int(QApplication&)>& eventLoop,
            const std::function<void(QApplication&)>& applicationMade = {})
    {
        QByteArrayList bytes;
        for (const QString& argument : arguments)
            bytes.append(QFile::encodeName(argument));
        return runWithBytes(bytes, eventLoop, applicationMade);
    }

    /// Runs the program with these arguments as the system gives them, byte
    /// for byte (a file name in another encoding than UTF-8).
    int runWithBytes(const QByteArrayList& arguments, const std::function<int(QApplication&)>& eventLoop,
                     const std::function<void(QApplication&)>& applicationMade = {})
    {
        std::vector<QByteArray> storage{QByteArray("lumerisdesk")};
        for (const QByteArray& argument : arguments)
            storage.push_back(argument);
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        lumerisdesk::RunOptions options;
        options.eventLoop = eventLoop;
        options.applicationMade = applicationMade;
        return lumerisdesk::run(argc, argv.data(), options);
    }

    /// The log file of the last run, one entry per line, without time stamps.
    QStringList logLines() const
    {
        QFile file(dataPath(QStringLiteral("logs/lumeris.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromUtf8(line);
        }
        return lines;
    }

    /// The index of the first log line at or after `from` holding `text`, or -1.
    int findLine(const QStringList& lines, const QString& text, int from = 0) const
    {
        for (int i = from; i < lines.size(); ++i) {
            if (lines.at(i).contains(text))
                return i;
        }
        return -1;
    }

    /// Checks that the texts appear in this order in the log; answers the
    /// line of the last one (-1 when one is missing).
    int expectInOrder(const QStringList& lines, const QStringList& texts, int from = 0) const
    {
        int at = from;
        for (const QString& text : texts) {
            const int found = findLine(lines, text, at);
            EXPECT_GE(found, 0) << "missing in order: " << qPrintable(text) << "\n"
                                << qPrintable(lines.join(QLatin1Char('\n')));
            if (found < 0)
                return -1;
            at = found + 1;
        }
        return at - 1;
    }

    QTemporaryDir m_home;
};

inline const QStringList& startLines()
{
    static const QStringList lines{
        QStringLiteral("Lumeris started, version: "), QStringLiteral("- Loading settings"),
        QStringLiteral("- Create data structures"),   QStringLiteral("- Create core back-end"),
        QStringLiteral("- Create analytics"),         QStringLiteral("- Create login manager"),
        QStringLiteral("- Setup reporting"),          QStringLiteral("- Load flights"),
        QStringLiteral("- Load main view"),           QStringLiteral("Running...")};
    return lines;
}

inline const QStringList& shutdownLines()
{
    static const QStringList lines{QStringLiteral("Exiting..."),      QStringLiteral("- Close all flights"),
                                   QStringLiteral("- Save settings"), QStringLiteral("- Stop scheduler"),
                                   QStringLiteral("- Free memory"),   QStringLiteral("Good bye")};
    return lines;
}

} // namespace desktest
