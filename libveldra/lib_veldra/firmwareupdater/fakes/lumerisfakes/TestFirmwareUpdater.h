#pragma once

#include <lumerisfakes/lumerisfakes_export.h>

#include <firmwareupdater/IFirmwareUpdater.h>

#include <QTimer>

namespace korv {

/// A firmware upload without a drone: `send` starts a timed walk through the
/// steps 0 to 10 on a 10 ms timer, with the signals of a real upload, and
/// the walk always ends in `finished(true)`.
///
/// Step k lasts 10 × (k + 1) ticks (660 ticks, about 6.6 s, in all). On
/// every tick but the last, `progress(step, 10, "Flashing step <step>",
/// tick, length of the step)`; when a step ends, `message("Starting step
/// <n>")` first, then the progress of the new step at tick 0 (still with the
/// length of the step that ended). So one walk gives 10 messages and 659
/// progress signals, the last one (10, 10, ..., 109, 110).
///
/// The file is never opened. The base has no update manager and the target
/// stays unset unless the caller sets it.
///
/// Differs on purpose from the real uploader: `cancel` answers true and
/// stops nothing (the walk goes on to its successful end); a `send` during a
/// walk restarts it at step 0 (one `finished` follows).
class LUMERISFAKES_EXPORT TestFirmwareUpdater : public IFirmwareUpdater
{
    Q_OBJECT

public:
    explicit TestFirmwareUpdater(QObject* parent = nullptr);
    ~TestFirmwareUpdater() override;

    bool send(const QString& file) override;
    bool cancel() const override;
    bool isRunning() const override;

protected slots:
    void timeout();

private:
    QTimer m_timer;
    int m_totalSteps = 10;
    int m_currentStep = 0;
    quint64 m_tickCount = 0;
    bool m_running = false;
};

} // namespace korv
