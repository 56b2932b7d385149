#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace lumerisdesk {

/// What the program hands the crash reporter when it starts.
struct CrashReporterSetup
{
    QString handler;
    QString database;
    QString metrics;
    QString uploadUrl;
    QMap<QString, QString> annotations;
    QStringList arguments;
};

/// The crash-reporting client of the program.
class CrashReporter
{
public:
    virtual ~CrashReporter();
    /// Opens the report database and starts the handler; answers whether a
    /// handler runs.
    virtual bool start(const CrashReporterSetup& setup) = 0;
};

/// Linux has no crash handler: this client keeps what it was given (the
/// report database folder, the annotations and the handler's arguments) and
/// starts nothing, so `start` always answers false and no report is ever
/// made or sent.
class NoCrashReporter : public CrashReporter
{
public:
    bool start(const CrashReporterSetup& setup) override;
    const CrashReporterSetup& setup() const { return m_setup; }

private:
    CrashReporterSetup m_setup;
};

/// The start-up of crash reporting: the handler beside the program, the
/// database folder "<local data>/crashpad", the upload address from the
/// setting "crashreport/uploadUrl" (empty by default, never logged), the
/// annotations "format", "product", "version" and the argument
/// "--no-rate-limit". The client lives for the whole process.
CrashReporter* startCrashReporting();

/// The folder of the crash reports (the reporter's database), in the
/// program's data folder.
QString crashReportFolder();

/// The cloud SDK's initialisation and shut-down: there is no SDK on this
/// platform, so both do nothing; the guard keeps their place in the
/// program's order.
class CloudSdkGuard
{
public:
    CloudSdkGuard();
    ~CloudSdkGuard();
    void shutdown();

private:
    bool m_running = false;
};

} // namespace lumerisdesk
