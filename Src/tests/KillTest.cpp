// Kills at fixed points of an import with delete (the driver kills itself
// there, over the core's services), then the next start: the library passes
// SQLite's own integrity check, every listed flight loads, the import folder
// holds no partial copy and no flight folder the library does not list, and
// no drone copy was deleted without its row.
#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int Wait = 240000;

struct Ended
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Ended run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Ended done;
    if (!process.waitForStarted(Wait) || !process.waitForFinished(Wait)) {
        process.kill();
        process.waitForFinished(Wait);
        done.err = "did not end";
        return done;
    }
    done.status = process.exitStatus();
    done.code = process.exitCode();
    done.out = process.readAllStandardOutput();
    done.err = process.readAllStandardError();
    return done;
}

Ended driver(const QStringList& arguments)
{
    return run(QStringLiteral(KILL_DRIVER), arguments);
}

class FlightLibraryKill : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FlightLibraryKill, TheNextStartFindsEverythingWhole)
{
    const QString point = QString::fromLatin1(GetParam());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const Ended prepared = driver({QStringLiteral("prepare"), work.path(), QStringLiteral("3"), QStringLiteral("4096")});
    ASSERT_EQ(prepared.code, 0) << prepared.err.toStdString();

    const Ended killed = driver({QStringLiteral("work"), work.path(), QStringLiteral("library"), QStringLiteral("1"),
                               QStringLiteral("1"), point});
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.err.toStdString();
    EXPECT_EQ(killed.code, SIGKILL);
    EXPECT_TRUE(killed.err.contains("killed at " + point.toLatin1())) << killed.err.toStdString();

    const Ended checked = driver({QStringLiteral("check"), work.path(), QStringLiteral("library")});
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString() << checked.err.toStdString();
    const QJsonObject found = QJsonDocument::fromJson(checked.out.trimmed().split('\n').last()).object();
    EXPECT_TRUE(found.value(QStringLiteral("problems")).toArray().isEmpty()) << checked.out.toStdString();
    // Before the rename nothing is in the import folder; from then on the
    // flight is there and listed (stored at the next start at the latest).
    const bool placed = point != QLatin1String("copy");
    EXPECT_EQ(found.value(QStringLiteral("importFolders")).toInt(), placed ? 1 : 0) << checked.out.toStdString();
    EXPECT_EQ(found.value(QStringLiteral("dronesTouched")).toInt(), point == QLatin1String("removing") ? 1 : 0);

    const QString library = QDir(work.path()).filePath(QStringLiteral("home/.local/share/Korvane/Lumeris/db/flights.sqlite"));
    const Ended integrity = run(QStringLiteral(SQLITE3_PROGRAM), {library, QStringLiteral("PRAGMA integrity_check;")});
    EXPECT_EQ(integrity.out.trimmed(), "ok") << integrity.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Points, FlightLibraryKill,
                         ::testing::Values("copy", "before-row", "after-row", "removing"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-')
                                     c = '_';
                             }
                             return name;
                         });

// Without a kill the same driver's operations leave the same findings.
TEST(FlightLibraryWork, OperationsRunToTheirEnd)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_EQ(driver({QStringLiteral("prepare"), work.path(), QStringLiteral("3"), QStringLiteral("4096")}).code, 0);
    const Ended worked = driver({QStringLiteral("work"), work.path(), QStringLiteral("library"), QStringLiteral("7"),
                               QStringLiteral("6")});
    ASSERT_EQ(worked.status, QProcess::NormalExit) << worked.err.toStdString();
    EXPECT_EQ(worked.code, 0) << worked.err.toStdString();
    const Ended checked = driver({QStringLiteral("check"), work.path(), QStringLiteral("library")});
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString() << checked.err.toStdString();
}

} // namespace
