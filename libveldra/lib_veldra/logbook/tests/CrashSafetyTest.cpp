#include "support/FlightSamples.h"
#include "support/SqliteCli.h"

#include <logbook/FlightLogbookDatabase.h>

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using korv::FlightLogbookDatabase;
using namespace korv::logbooktest;

namespace {

constexpr int kDataSize = 30 * 1024;

/// Runs the writer on `file` until it has reported `reported` flights, kills it
/// with SIGKILL and returns every uid it reported.
QStringList runAndKill(const QString& file, const QString& prefix, int reported)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.setStandardErrorFile(QProcess::nullDevice());
    writer.start(QStringLiteral(LOGBOOK_CRASH_WRITER),
                 {file, prefix, QString::number(100000), QString::number(kDataSize)});
    if (!writer.waitForStarted(30000)) {
        ADD_FAILURE() << "the writer did not start";
        return {};
    }
    QStringList uids;
    QByteArray pending;
    while (uids.size() < reported && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(1000);
        pending += writer.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            uids << QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
        }
    }
    // Let the writer go on for up to about two insertions, so that the kill
    // lands at a different point of its work each round.
    QThread::usleep(QRandomGenerator::global()->bounded(4000));
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished(30000);
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    pending += writer.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n'))
        if (!line.isEmpty())
            uids << QString::fromUtf8(line);
    return uids;
}

} // namespace

TEST(LogbookCrashSafety, KilledWriterLosesNoReportedFlight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("db/logbook.sqlite"));

    // Several rounds on the same file: each writer starts on the file the last
    // one was killed over. Rounds go on until a kill has hit an open transaction
    // (its rollback journal is left behind) at least once.
    const QString journal = file + QStringLiteral("-journal");
    const int kills[] = {1, 7, 25, 60};
    QStringList reported;
    int rounds = 0;
    int interrupted = 0;
    for (; rounds < 40 && (rounds < 4 || interrupted == 0); ++rounds) {
        const int wanted = kills[rounds % std::size(kills)];
        const QStringList uids = runAndKill(file, QStringLiteral("r%1").arg(rounds), wanted);
        EXPECT_GE(uids.size(), wanted);
        reported += uids;
        interrupted += QFileInfo::exists(journal) ? 1 : 0;
    }
    EXPECT_GE(interrupted, 1) << "no kill landed inside a transaction";

    FlightLogbookDatabase db(file);
    EXPECT_EQ(db.getSchemeVersion(), 2);
    EXPECT_EQ(SqliteCli::run(file, QStringLiteral("PRAGMA integrity_check;")).out, QStringLiteral("ok"));

    const QHash<QString, int> stored = db.listFlights();
    for (const QString& uid : reported) {
        ASSERT_TRUE(stored.contains(uid)) << uid.toStdString();
        const auto flight = db.getFlight(uid);
        EXPECT_EQ(flight.flightData, sampleFlightData(uid, kDataSize)) << uid.toStdString();
        EXPECT_FALSE(flight.uploaded);
    }
    // A flight that was being written when the writer died is whole or absent.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_EQ(db.getFlight(it.key()).flightData, sampleFlightData(it.key(), kDataSize)) << it.key().toStdString();
    EXPECT_LE(stored.size(), reported.size() + rounds);
}
