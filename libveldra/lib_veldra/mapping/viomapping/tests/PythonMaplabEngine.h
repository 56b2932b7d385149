/*
 * Couples the mapping engine to a separate back-end process, so tests can drive its protected
 * steps and handlers directly. Control goes from initialize to startBackend, which creates the
 * process object on the engine's thread and passes its port to the engine, then to startMapcom. A
 * failed start or a failed handshake makes initialize return false, with the reason left in the
 * task.
 */
#pragma once

#include <viomapping/IMaplabEngine.h>

#include <mappingfixtures/MaplabBackend.h>
#include <tasks/TaskInfo.h>

#include <QMetaObject>

#include <memory>

namespace korv {

// A mapping engine whose back end is the Python test server
// (testing/mapping/backend/maplab_backend.py), started by `startBackend` on a
// free port for each run, in the given scenario. Opens the protected parts
// of the engine to the tests.
class PythonMaplabEngine : public IMaplabEngine
{
public:
    explicit PythonMaplabEngine(const QString& scenario = QStringLiteral("normal"), const QStringList& arguments = {},
                                bool printProgress = false)
        : IMaplabEngine(printProgress), m_scenario(scenario), m_arguments(arguments)
    {
        setClient(new MaplabCom(true, this));
    }
    // The run has to end here, while m_backend and this class's overrides still exist; by the time
    // the base destructor runs, both are gone.
    ~PythonMaplabEngine() override { endRunBeforeDestruction(); }

    TaskPtr update() override { return {}; }
    bool checkAvailability(QString&) override { return true; }
    QString backendRuntime() const override { return QStringLiteral("python-test-backend"); }

    // The back end of the run (null before `startBackend`); used on the test's thread.
    testing::MaplabBackend* backend() const { return m_backend.get(); }

    using IMaplabEngine::cleanUpResources;
    using IMaplabEngine::exportImuData;
    using IMaplabEngine::finishedTask;
    using IMaplabEngine::includeCalibrationFile;
    using IMaplabEngine::logMappingParameters;
    using IMaplabEngine::m_droneId;
    using IMaplabEngine::m_mainTask;
    using IMaplabEngine::m_optiInfo;
    using IMaplabEngine::m_tiltSamples;
    using IMaplabEngine::m_trackingTask;
    using IMaplabEngine::m_vioFolder;
    using IMaplabEngine::onRecvOptiUpdate;
    using IMaplabEngine::onRecvParsingError;
    using IMaplabEngine::onRecvProcessingError;
    using IMaplabEngine::onRecvSingleFlightMappingResults;
    using IMaplabEngine::onRecvStartedOpti;
    using IMaplabEngine::onRecvStartedTracking;
    using IMaplabEngine::onRecvTrackingComplete;
    using IMaplabEngine::onRecvTrackingFailure;
    using IMaplabEngine::retrieveImuCamCalibFile;
    using IMaplabEngine::saveCalibrationFile;
    using IMaplabEngine::showProgressMapOptimization;
    using IMaplabEngine::updateOptiProgress;

protected:
    bool initialize(QSharedPointer<TaskInfo> task) override
    {
        if (!startBackend(task))
            return false;
        if (!startMapcom()) {
            // An abort can also make startMapcom return false; the task is then not marked as
            // failed, so an abort isn't reported as a missing handshake.
            if (!task->isAbortRequested())
                task->setFailed(QStringLiteral("No handshake with the test back end"));
            return false;
        }
        return true;
    }

    bool startBackend(QSharedPointer<TaskInfo> task) override
    {
        // The back end's process belongs to the engine's thread.
        bool started = false;
        QString error;
        // The blocking call waits until the lambda has run, so it can capture locals by reference
        // and started and error are set afterwards. It must come from a thread other than the
        // engine's, whose event loop must be running; otherwise it deadlocks.
        QMetaObject::invokeMethod(
            this,
            [&] {
                // On a repeated run the new back end is constructed before the assignment destroys
                // the previous one.
                m_backend = std::make_unique<testing::MaplabBackend>(m_vioFolder.path(), m_scenario, m_arguments);
                started = m_backend->start();
                if (started)
                    setPort(m_backend->port());
                else
                    error = m_backend->errorString();
            },
            Qt::BlockingQueuedConnection);
        // Reached on the calling thread with a copy of the error text, so m_backend isn't touched
        // from here.
        if (!started)
            task->setFailed(QStringLiteral("The test back end did not start: ") + error);
        return started;
    }

private:
    QString m_scenario;
    QStringList m_arguments;
    std::unique_ptr<testing::MaplabBackend> m_backend;
};

} // namespace korv
