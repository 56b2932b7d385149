#pragma once

#include <updater/updater_export.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace korv {

/// The update flow of one downloadable module: fetch its manifest, download
/// the module file, install it. Every change of `state` is published with
/// `stateChanged`; entering `Error` ends the flow through `setFinished(false)`.
class UPDATER_EXPORT IUpdateManager : public QObject
{
    Q_OBJECT

public:
    enum State {
        Idle = 0,                ///< nothing done yet
        DownloadUpdateFile = 1,  ///< the manifest is being fetched
        UpdateFileAvailable = 2, ///< a valid manifest was read
        DownloadModule = 3,      ///< the module file is being fetched
        ModuleAvailable = 4,     ///< the module file is on the local disk
        InstallModule = 5,       ///< the installation step runs
        ModuleInstalled = 6,     ///< the installation step succeeded
        Error = 7,               ///< the flow failed
    };
    Q_ENUM(State)

    IUpdateManager(const QString& moduleName, const QVersionNumber& currentVersion, QObject* parent = nullptr);
    ~IUpdateManager() override;

    QString moduleName() const;
    QVersionNumber currentVersion() const;
    State state() const;

    virtual QString latestVersion() const = 0;
    virtual QStringList releaseNotes() const = 0;
    virtual QString filePathLocal() const = 0;
    virtual QString filePathOnServer() const = 0;
    virtual bool upToDate() const = 0;

public slots:
    virtual void checkUpdate() = 0;
    virtual void download() = 0;
    virtual void install() = 0;
    virtual void cancel() const = 0;
    virtual void setFinished(bool success) = 0;

signals:
    void updateChecked(bool upToDate, bool compatible, QString latestVersion, QStringList releaseNotes);
    void downloaded(QString filePathLocal, QString version, QStringList releaseNotes, bool inCache = false);
    void installed(QString filePathLocal, QString version);
    void stateChanged();
    void latestVersionChanged();
    void filePathLocalChanged();
    void finished(bool success);

protected:
    /// Does nothing when the state is unchanged; otherwise stores and logs
    /// it, emits `stateChanged` and, on entering `Error`, calls
    /// `setFinished(false)`.
    void setState(State state);

    /// The state's name ("DownloadModule"), for log lines.
    static QString stateName(State state);

private:
    State m_state = Idle;
    const QString m_moduleName;
    const QVersionNumber m_currentVersion;
};

} // namespace korv
