// The program's whole body against a hostile server and hostile files: the
// news feed, the drone firmware's manifest and module answered without end,
// drop by drop or larger than they should be; a news feed that is a pipe or
// a device; and the modes of the files that hold secrets.
#include "ProgramRun.h"

#include <coretools/ReplyGuard.h>
#include <peers/PythonPeer.h>
#include <veldrabench/PeakMemory.h>
#include <veldratest/ProcessMemory.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSettings>

#include <cctype>
#include <memory>

#include <sys/stat.h>

using desktest::LumerisdeskRun;
using desktest::spinUntil;

namespace {

constexpr qint64 MiB = qint64(1) << 20;

/// Waits until the main window has drawn two frames after this call (its
/// first page, and one more once that page's pictures and models settled).
bool firstPageDrawn()
{
    QQuickWindow* main = nullptr;
    desktest::spinUntil([&] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick && quick->isVisible() && quick->objectName() != QLatin1String("splash"))
                main = quick;
        }
        return main != nullptr;
    });
    if (!main)
        return false;
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(main, &QQuickWindow::frameSwapped, main, [&] { ++frames; });
    main->update();
    const bool done = desktest::spinUntil([&] {
        if (frames == 1)
            main->update();
        return frames >= 2;
    });
    QObject::disconnect(counting);
    return done;
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

class ProgramUnderAttack : public LumerisdeskRun
{
protected:
    void SetUp() override
    {
        LumerisdeskRun::SetUp();
        // A stored user: the program opens on the home page, with its news.
        ASSERT_TRUE(QDir().mkpath(dataPath(QString())));
        QFile user(dataPath(QStringLiteral("user.dat")));
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write(R"({"email":"ann@example.com","name":"Ann","uid":"local-ann"})");
    }

    void TearDown() override { korv::ReplyGuard::setTimeLimitsForTesting(0, 0); }

    QString servicesFile() const { return homePath(QStringLiteral(".config/Korvane/Lumeris.conf")); }

    void configure(const QString& key, const QVariant& value) const
    {
        QSettings services(servicesFile(), QSettings::IniFormat);
        services.setValue(key, value);
    }

    struct Outcome
    {
        int code = -1;
        bool started = false; // the hostile request arrived
        bool failed = false;  // the expected failure was logged
        qint64 quitMs = -1;   // from the end of the event loop to the end of the run
        qint64 peakKiB = 0;   // the process's peak resident size during the run
    };

    /// Runs the program until `path` was asked of the peer and, when
    /// `failure` is given, until it is logged; then quits.
    Outcome runUntil(korv::testing::PythonPeer* peer, const QString& path, const QString& failure)
    {
        Outcome outcome;
        veldrabench::resetPeak();
        QElapsedTimer quitting;
        outcome.code = run({}, [&](QApplication&) {
            outcome.started = !peer || spinUntil([&] {
                for (const QJsonObject& record : peer->records(0)) {
                    if (record.value(QStringLiteral("path")).toString().startsWith(path))
                        return true;
                }
                return false;
            });
            outcome.failed = failure.isEmpty()
                || spinUntil([&] { return findLine(logLines(), failure) >= 0; });
            quitting.start();
            return 0;
        });
        outcome.quitMs = quitting.isValid() ? quitting.elapsed() : -1;
        outcome.peakKiB = veldrabench::statusKiB("VmHWM:");
        return outcome;
    }
};

const QString updatePath = QStringLiteral("/artifactory/generic-local/firmwares/brenna/update/release.json");
const QString modulePath = QStringLiteral("/artifactory/generic-local/firmwares/brenna/9.0.0/");

/// One hostile answer: where, how, what the manifest says of the module, what
/// the program logs, and what the answer may hold in memory.
struct Attack
{
    const char* name;
    QString route;   // "<prefix> <mode>" of the hostile peer
    qint64 size;     // the module's size in the manifest (-1: none)
    QString failure; // logged by the program; empty: the user quits during the transfer
    qint64 boundKiB;
};

void PrintTo(const Attack& attack, std::ostream* out)
{
    *out << attack.name;
}

/// Each run in a process of its own (the program keeps process-wide objects).
class HostileAnswers : public ProgramUnderAttack, public ::testing::WithParamInterface<Attack>
{
};

TEST_P(HostileAnswers, FailWithinTheirBoundsAndNeverHoldTheQuit)
{
    const Attack& attack = GetParam();
    // Shortened time limits where they are what the case tries: 2 s without
    // data for a stall, 3 s for a whole feed or manifest that drips. Elsewhere
    // the real ones hold, so a loaded machine that keeps the program from
    // reading for a moment is no stall, and the size stops an endless answer.
    const bool stalls = attack.failure.startsWith(QStringLiteral("No data received"));
    const bool drips = attack.failure.contains(QStringLiteral("within 3 s"));
    korv::ReplyGuard::setTimeLimitsForTesting(stalls ? 2000 : 0, drips ? 3000 : 0);
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    QJsonObject manifest{{"version", "9.0.0"}, {"path", "brenna"}, {"notes", QJsonArray{"Hostile"}}};
    if (attack.size >= 0)
        manifest.insert("size", attack.size);
    const QString manifestFile = QDir(store.path()).filePath(updatePath.mid(1));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manifestFile).absolutePath()));
    QFile file(manifestFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(manifest).toJson());
    file.close();
    // An endless answer drips until the gate opens: the test opens it once the
    // program has drawn its first page, so what the program's memory does from
    // then on is the answers'.
    const QString gate = QDir(store.path()).filePath(QStringLiteral("gate"));
    const QString prefix = attack.route.section(' ', 0, 0);
    korv::testing::PythonPeer peer(korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/hostile_peer.py"),
                                   {"--root", store.path(), "--gate", gate, "--route", prefix,
                                    attack.route.section(' ', 1)});
    ASSERT_TRUE(peer.start()) << qPrintable(peer.errorString());
    configure(QStringLiteral("news/feedUrl"), peer.url(QStringLiteral("/feed")).toString());
    configure(QStringLiteral("cloud/artifactory/url"), peer.url(QString()).toString());
    configure(QStringLiteral("cloud/artifactory/user"), QStringLiteral("updater"));
    configure(QStringLiteral("cloud/artifactory/password"), QStringLiteral("update-password"));

    bool started = false;
    bool drawn = false;
    bool failed = false;
    qint64 atGateKiB = 0;
    QElapsedTimer quitting;
    const int code = run({}, [&](QApplication&) {
        started = spinUntil([&] {
            for (const QJsonObject& record : peer.records(0)) {
                if (record.value(QStringLiteral("path")).toString().startsWith(prefix))
                    return true;
            }
            return false;
        });
        drawn = spinUntil([&] { return findLine(logLines(), QStringLiteral("Running...")) >= 0; })
            && firstPageDrawn();
        atGateKiB = veldrabench::resetPeak();
        QFile opened(gate);
        EXPECT_TRUE(opened.open(QIODevice::WriteOnly));
        opened.close();
        if (attack.failure.isEmpty())
            spinUntil([] { return false; }, 500); // the user quits a moment into the transfer
        else
            failed = spinUntil([&] { return findLine(logLines(), attack.failure) >= 0; });
        quitting.start();
        return 0;
    });
    const qint64 quitMs = quitting.elapsed();
    const qint64 addedKiB = veldrabench::statusKiB("VmHWM:") - atGateKiB;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(started);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(attack.failure.isEmpty() || failed) << qPrintable(logLines().join('\n'));
    if (!veldratest::underAddressSanitizer) {
        EXPECT_LE(quitMs, 5000);
        EXPECT_LE(addedKiB, attack.boundKiB + 64 * 1024);
    }
    EXPECT_GE(findLine(logLines(), QStringLiteral("Good bye")), 0);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("firmwares/brenna_9.0.0.swu"))));
    std::cout << "[ figures  ] " << attack.name << ": memory grew by " << addedKiB / 1024
              << " MiB during the transfer, quit in " << quitMs << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(
    Program, HostileAnswers,
    ::testing::Values(
        Attack{"endless feed", "/feed endless", -1, "The answer from 127.0.0.1 is larger than 4 MiB", 4 * 1024},
        Attack{"dripping feed", "/feed drip", -1, "did not arrive within 3 s", 4 * 1024},
        Attack{"oversized feed", "/feed large:1073741824", -1, "announces 1 GiB, more than 4 MiB", 4 * 1024},
        Attack{"endless manifest", updatePath + " endless", -1, "is larger than 1 MiB", 1024},
        Attack{"dripping manifest", updatePath + " drip", -1, "did not arrive within 3 s", 1024},
        Attack{"oversized manifest", updatePath + " large:1073741824", -1, "announces 1 GiB, more than 1 MiB",
               1024},
        Attack{"endless module", modulePath + " endless", 256 * MiB, "is larger than 256 MiB", 0},
        Attack{"dripping module", modulePath + " drip", 20, "is larger than 20 bytes", 0},
        Attack{"oversized module", modulePath + " large:1073741824", 1024, "announces 1 GiB, more than 1 KiB", 0},
        Attack{"stalled module", modulePath + " stall", 1000, "No data received from 127.0.0.1 for 2 s", 0},
        Attack{"quit during a dripping feed", "/feed drip", -1, QString(), 4 * 1024},
        Attack{"quit during a stalled feed", "/feed stall", -1, QString(), 4 * 1024},
        Attack{"quit during a dripping manifest", updatePath + " drip", -1, QString(), 1024},
        Attack{"quit during a stalled manifest", updatePath + " stall", -1, QString(), 1024},
        Attack{"quit during a dripping module", modulePath + " drip", -1, QString(), 0},
        Attack{"quit during a stalled module", modulePath + " stall", -1, QString(), 0},
        Attack{"quit during an endless module", modulePath + " endless", -1, QString(), 0}),
    [](const ::testing::TestParamInfo<Attack>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(ProgramUnderAttack, AFeedThatIsAPipeOrADeviceDoesNotHoldTheStart)
{
    const QString pipe = homePath(QStringLiteral("feed.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& feed : {pipe, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(qPrintable(feed));
        configure(QStringLiteral("news/feedUrl"), QUrl::fromLocalFile(feed).toString());
        const Outcome outcome =
            runUntil(nullptr, QString(), QStringLiteral("The news feed was not read: %1 is ").arg(feed));
        EXPECT_EQ(outcome.code, 0);
        EXPECT_TRUE(outcome.failed) << qPrintable(logLines().join('\n'));
        EXPECT_LE(outcome.quitMs, 5000);
        expectInOrder(logLines(), desktest::startLines());
    }
}

TEST_F(ProgramUnderAttack, FilesHoldingSecretsAndTheDataFoldersAreTheUsersAlone)
{
    // An earlier run left everything readable by others.
    configure(QStringLiteral("cloud/artifactory/password"), QStringLiteral("update-password"));
    configure(QStringLiteral("cloud/sqs/prod/secret"), QStringLiteral("queue-secret"));
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("db"))));
    for (const QString& path : {servicesFile(), dataPath(QStringLiteral("user.dat"))})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    for (const QString& path :
         {dataPath(QString()), dataPath(QStringLiteral("db")), homePath(QStringLiteral(".config/Korvane"))})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);

    const Outcome outcome = runUntil(nullptr, QString(), QString());
    EXPECT_EQ(outcome.code, 0);
    struct Expected
    {
        QString path;
        mode_t mode;
    };
    const QList<Expected> expected{
        {servicesFile(), 0600},
        {dataPath(QStringLiteral("user.dat")), 0600},
        {homePath(QStringLiteral(".config/Korvane")), 0700},
        {dataPath(QString()), 0700},
        {dataPath(QStringLiteral("db")), 0700},
        {dataPath(QStringLiteral("logs")), 0700},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(modeOf(e.path), e.mode) << qPrintable(e.path);
    // The settings the program wrote on its way out kept their private mode.
    EXPECT_EQ(QSettings(servicesFile(), QSettings::IniFormat).value("cloud/sqs/prod/secret").toString(),
              "queue-secret");
}

// Only the program's own folders are tightened: what else stands in them (a
// folder where the program keeps a file, one it never made) keeps its mode,
// and so does everything in it.
TEST_F(ProgramUnderAttack, WhatStandsInTheProgramsFoldersKeepsItsMode)
{
    const QStringList others{dataPath(QStringLiteral("db/analytics.sqlite-wal")),
                             dataPath(QStringLiteral("logs/lumeris.previous.log")), dataPath(QStringLiteral("db/old")),
                             dataPath(QStringLiteral("db/old/inside"))};
    for (const QString& folder : others) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    const Outcome outcome = runUntil(nullptr, QString(), QString());
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(modeOf(dataPath(QString())), 0700u);
    EXPECT_EQ(modeOf(dataPath(QStringLiteral("db"))), 0700u);
    EXPECT_EQ(modeOf(dataPath(QStringLiteral("logs"))), 0700u);
    for (const QString& folder : others)
        EXPECT_EQ(modeOf(folder), 0755u) << qPrintable(folder);
}

TEST_F(ProgramUnderAttack, AFirstStartMakesThePrivateFilesAndFoldersPrivate)
{
    QFile::remove(dataPath(QStringLiteral("user.dat")));
    QDir(dataPath(QString())).removeRecursively();
    const Outcome outcome = runUntil(nullptr, QString(), QString());
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(modeOf(servicesFile()), 0600u);
    EXPECT_EQ(modeOf(dataPath(QString())), 0700u);
    EXPECT_EQ(modeOf(homePath(QStringLiteral(".config/Korvane"))), 0700u);
    // Every folder the run made in the data folder (the stores' among them).
    QStringList folders;
    QDirIterator below(dataPath(QString()), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (below.hasNext())
        folders << below.next();
    EXPECT_TRUE(folders.contains(dataPath(QStringLiteral("db")))) << qPrintable(folders.join(' '));
    for (const QString& folder : folders)
        EXPECT_EQ(modeOf(folder), 0700u) << qPrintable(folder);
}

} // namespace
