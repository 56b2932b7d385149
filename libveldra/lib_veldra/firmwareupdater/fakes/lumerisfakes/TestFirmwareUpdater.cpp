/*
 * Plays a firmware upload from a timer. send resets the counters and starts the timer, and each
 * timeout advances one tick, moves to the next step or ends the walk. Apart from started, the
 * signals come from the timer's slot, so they need a running event loop.
 */
#include "lumerisfakes/TestFirmwareUpdater.h"

#include <QLoggingCategory>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcLumerisFakes, "lumerisfakes.default")
constexpr int tickMilliseconds = 10;
constexpr quint64 ticksPerStepUnit = 10;
} // namespace

TestFirmwareUpdater::TestFirmwareUpdater(QObject* parent)
    : IFirmwareUpdater(nullptr, parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TestFirmwareUpdater::timeout);
}

TestFirmwareUpdater::~TestFirmwareUpdater() = default;

bool TestFirmwareUpdater::send(const QString& file)
{
    qCDebug(lcLumerisFakes) << "Flash " << file << " now";
    m_tickCount = 0;
    m_currentStep = 0;
    // Starting a timer that is already active restarts it, so a second send never leaves two walks
    // running.
    m_timer.start(tickMilliseconds);
    m_running = true;
    emit started();
    return true;
}

bool TestFirmwareUpdater::cancel() const
{
    return true;
}

bool TestFirmwareUpdater::isRunning() const
{
    return m_running;
}

void TestFirmwareUpdater::timeout()
{
    // Kept from before the increment, so the length below belongs to the step that this tick
    // counts towards.
    const int step = m_currentStep;
    ++m_tickCount;
    const quint64 length = quint64(step + 1) * ticksPerStepUnit;
    qCDebug(lcLumerisFakes) << "Update" << m_tickCount << length;
    if (m_tickCount == length) {
        if (step == m_totalSteps) {
            m_timer.stop();
            qCDebug(lcLumerisFakes) << "Finished, running false";
            // The timer is stopped and the flag cleared before finished is emitted, so a slot may
            // call send at once; the return then leaves the new walk untouched.
            m_running = false;
            emit finished(true);
            return;
        }
        ++m_currentStep;
        m_tickCount = 0;
        qCDebug(lcLumerisFakes) << "Message: " << m_currentStep;
        emit message(QStringLiteral("Starting step %1").arg(m_currentStep));
    }
    qCDebug(lcLumerisFakes) << "Progress: " << m_currentStep << "/" << m_totalSteps << "  "
                            << 100 * m_tickCount / length << "%";
    emit progress(m_currentStep, m_totalSteps, QStringLiteral("Flashing step %1").arg(m_currentStep), m_tickCount,
                  length);
}

} // namespace korv
