/*
 * Gathers crash reporting settings from the application's paths, name, version and stored
 * settings, then hands them to one process-wide reporter. That reporter keeps the setup and
 * returns false, launching nothing. Separately, a guard holds a running flag that is cleared on
 * shutdown or destruction.
 */
#include "CrashReporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace lumerisdesk {

CrashReporter::~CrashReporter() = default;

bool NoCrashReporter::start(const CrashReporterSetup& setup)
{
    m_setup = setup;
    return false;
}

QString crashReportFolder()
{
    return QStringLiteral("%1/crashpad").arg(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

CrashReporter* startCrashReporting()
{
    // Made once and kept for the whole process, as a crash client is.
    static NoCrashReporter* reporter = new NoCrashReporter();
    // Needs the application object, with its names and version already set, since the paths,
    // settings and annotations below derive from them.
    CrashReporterSetup setup;
    setup.handler = QStringLiteral("%1/crashpad_handler.exe").arg(QCoreApplication::applicationDirPath());
    const QString folder = crashReportFolder();
    setup.database = folder;
    setup.metrics = folder;
    setup.uploadUrl = QSettings().value(QStringLiteral("crashreport/uploadUrl")).toString();
    setup.annotations = {{QStringLiteral("format"), QStringLiteral("minidump")},
                         {QStringLiteral("product"), QCoreApplication::applicationName()},
                         {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
    setup.arguments = {QStringLiteral("--no-rate-limit")};
    // mkpath also succeeds when the folder already exists, so only a failed creation skips the
    // start.
    if (QDir().mkpath(folder))
        reporter->start(setup);
    return reporter;
}

CloudSdkGuard::CloudSdkGuard()
    : m_running(true)
{
}

CloudSdkGuard::~CloudSdkGuard()
{
    // Repeating an earlier explicit shutdown changes nothing.
    shutdown();
}

void CloudSdkGuard::shutdown()
{
    m_running = false;
}

} // namespace lumerisdesk
