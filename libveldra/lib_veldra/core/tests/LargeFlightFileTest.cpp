// Flight files far larger than flights are, opened through the flight
// manager: each opens within the memory a flight's own content may take, or
// is refused with a message before anything is built; meanwhile the main
// thread keeps turning (a 10 ms heartbeat timer on it).
//
// The files are made by the mission fixtures' generator at a quarter of the
// sizes that showed the fault (200,000 points of interest; 200 MB of small
// objects; a text of 200 MB), which keeps the test quick and still shows it;
// VELDRA_LARGE_FLIGHT_SCALE=1 runs them at full size (by hand). A flight of
// 1,000 points of interest shows one that opens.

#include "support/CoreServices.h"

#include <ingest/FlightFileEnvelope.h>
#include <mission/Flight.h>
#include <mission/IPointOfInterest.h>
#include <missionfixtures/FlightGenerator.h>
#include <notifications/Notification.h>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/ProcessMemory.h>

#include <time.h>

#include <iostream>

using namespace korv;
using korv::missionfixtures::LargeFlight;

namespace {

/// The processor time this thread has used, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

/// Ticks every 10 ms on the main thread and keeps the longest time between
/// two ticks, on the wall clock and in the main thread's own processor time
/// (which a loaded machine does not stretch).
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_wall.start();
        m_cpu = threadCpuMs();
        m_timer.start();
    }

    double longestWallMs() const { return m_longestWall; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    void tick()
    {
        m_longestWall = qMax(m_longestWall, double(m_wall.restart()));
        const double cpu = threadCpuMs();
        m_longestCpu = qMax(m_longestCpu, cpu - m_cpu);
        m_cpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_longestWall = 0;
    double m_longestCpu = 0;
};

struct Case
{
    const char* name;
    LargeFlight kind;
    /// A scale of its own, whatever the run asks; 0 for the run's.
    double scale = 0;
};

class LargeFlightFile : public ::testing::TestWithParam<Case>, protected coretest::CoreServices
{
protected:
    void SetUp() override { setUpServices(); }

    static double scale()
    {
        if (GetParam().scale > 0)
            return GetParam().scale;
        bool ok = false;
        const double scale = qEnvironmentVariable("VELDRA_LARGE_FLIGHT_SCALE").toDouble(&ok);
        return ok && scale > 0 ? scale : 0.25;
    }
};

TEST_P(LargeFlightFile, OpensWithinTheBudgetOrIsRefusedWhileTheMainThreadTurns)
{
    const QDir folder(m_root.filePath(QStringLiteral("large")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    FlightDescriptorData data(QStringLiteral("large-flight"));
    data.setEkvoFilePath(folder.filePath(QStringLiteral("large.ekvo")));
    QString error;
    ASSERT_TRUE(missionfixtures::writeLargeFlight(data, GetParam().kind, scale(), &error)) << error.toStdString();
    const qint64 fileSize = QFileInfo(data.ekvoFilePath()).size();

    const bool peakKnown = veldratest::resetPeakMemory();
    const qint64 before = veldratest::processMemory(0, "VmRSS:");
    QElapsedTimer clock;
    clock.start();
    Heartbeat heartbeat;
    const veldratest::LogCapture log;
    const bool opened = m_manager->openFlightByFile(data.ekvoFilePath());
    runTasks();
    const qint64 took = clock.elapsed();
    const qint64 peak = peakKnown ? veldratest::processMemory(0, "VmHWM:") : veldratest::processMemory(0, "VmRSS:");
    const qint64 added = peak - before;

    Flight* flight = m_manager->openedFlight(data.uuid());
    std::cout << GetParam().name << ": file " << fileSize / 1000000.0 << " MB, "
              << (opened ? "opened" : "refused") << " in " << took << " ms, memory +" << added / 1048576.0
              << " MiB (peak " << peak / 1048576.0 << " MiB), longest main-thread stall " << heartbeat.longestWallMs()
              << " ms (" << heartbeat.longestCpuMs() << " ms of its own processor time)" << std::endl;

    EXPECT_LE(added, FlightFileEnvelope::MaxContentMemory);
    // AddressSanitizer's checks make the same work two to three times longer.
    EXPECT_LE(heartbeat.longestCpuMs(), veldratest::underAddressSanitizer ? 300.0 : 100.0);
    if (opened) {
        ASSERT_TRUE(flight);
        EXPECT_TRUE(flight->isLoaded());
    } else {
        EXPECT_FALSE(flight);
        // Warned once; the notification (whose text the notifications' log
        // also carries) says why.
        int warnings = 0;
        for (const veldratest::LogCapture::Entry& entry : log.entries())
            warnings += entry.type == QtWarningMsg && entry.text.contains(QStringLiteral("is too large to open"));
        EXPECT_EQ(warnings, 1);
        ASSERT_EQ(m_center.notifications().size(), 1);
        EXPECT_EQ(m_center.notifications().first()->data().title(), QStringLiteral("Could not open flight"));
        EXPECT_TRUE(m_center.notifications().first()->data().message().contains(QStringLiteral("is too large to open")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargeFlightFile,
                         ::testing::Values(Case{"ManyPointsOfInterest", LargeFlight::ManyPointsOfInterest},
                                           Case{"SmallObjects", LargeFlight::SmallObjects},
                                           Case{"OneText", LargeFlight::OneText},
                                           // 1,000 points: a flight that opens.
                                           Case{"PointsOfInterestWithinTheBudget",
                                                LargeFlight::ManyPointsOfInterest, 0.005}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
