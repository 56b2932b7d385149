#pragma once

#include <viomapping/viomapping_export.h>

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korv {

/// One installed back-end distribution ("trackforge-<version>"): starts the
/// back-end server in it, pointed at a flight's VIO folder through a
/// symbolic link, and stops the distribution when done.
///
/// `spawn` may be called from any thread; the process is started in this
/// object's thread (through the queued `startBackendInCorrectThread`), and
/// its start or failure comes back as `wsl2ProcessStarted` or
/// `wsl2ProcessError`. The server's standard output and error go to
/// "wsl2.log" in the VIO folder, emptied at every spawn. An object that was
/// spawned stops its distribution when it is destroyed.
///
/// The command run in the distribution is fixed text; the VIO folder (as
/// WSL sees it), the workspace path and the port reach it as positional
/// arguments of "bash -c", never as part of the command text.
class VIOMAPPING_EXPORT MaplabWsl2Distro : public QObject
{
    Q_OBJECT

public:
    MaplabWsl2Distro(const QString& fullDistroName, QObject* parent = nullptr);
    ~MaplabWsl2Distro() override;

    QString fullDistroName() const;
    void setFullDistroName(const QString& name);

    /// Whether the distribution is registered in WSL.
    bool isAvailable() const;
    /// Whether the distribution runs.
    bool isBackendRunning() const;
    /// Stops the distribution; true when it was not running or stopped.
    bool closeBackend() const;

    void spawn(const QDir& vioFolder, ushort port, const QString& workspaceFolder);

    /// The argument list of "wsl" that starts the server.
    QStringList spawnArguments(const QDir& vioFolder, ushort port, const QString& workspaceFolder) const;

    /// "C:/Users/pilot/vio" as WSL sees it: "/mnt/c/Users/pilot/vio". A path
    /// without a colon comes back unchanged; anything after a second colon
    /// is dropped.
    static QString convertToWslPath(const QString& path);
    /// "wsl2.log".
    static QString wsl2LogsFileName();

signals:
    void wsl2ProcessStarted();
    void wsl2ProcessError(QProcess::ProcessError error);
    void startBackendInCorrectThread(QStringList args);

private slots:
    void startBackend(QStringList args);

private:
    QString m_fullDistroName;
    QProcess* m_process;
    bool m_spawned = false;
    QString m_logFile;
};

} // namespace korv
