#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korv::testing {

/// The fake "wsl" and "cmd.exe" of testing/mapping/fakes (their headers say
/// what they do), put first on PATH for as long as this object lives, with a
/// fresh state folder (FAKE_WSL_ROOT). PATH becomes the fakes' folder and the
/// system's /usr/bin:/bin only, so no other "wsl" or "cmd.exe" can be run;
/// the caller's PATH and variables come back at destruction.
class FakeWsl
{
public:
    FakeWsl();
    ~FakeWsl();

    FakeWsl(const FakeWsl&) = delete;
    FakeWsl& operator=(const FakeWsl&) = delete;

    bool isValid() const;
    /// The fake's state folder.
    QString root() const;

    /// Replaces the registered distributions (in listing order).
    void setRegistered(const QStringList& names);
    QStringList registered() const;
    /// The root folder ("/") of a distribution as the fake keeps it; its
    /// home is "root" inside. Made when missing.
    QString distroRoot(const QString& name) const;
    /// Registers a distribution whose "~/trackforge/trackforge-server.sh"
    /// is the given bash text, as an imported image would hold it.
    void addBackendDistro(const QString& name, const QByteArray& serverScript);
    /// The text "wsl --status" prints, as given (line feeds become CRLF).
    void setStatus(const QString& text);
    /// A status whose last line asks for "wsl.exe --update".
    static QString statusAskingForUpdate();

    /// Scripted outcomes of the next calls of a verb ("list", "running",
    /// "status", "terminate", "unregister", "import", "exec"): a number,
    /// "crash", "hang" or "ok".
    void script(const QString& verb, const QStringList& outcomes);
    /// Drops the scripted outcomes that no call took yet (a call killed
    /// before it read its line leaves it to the next one).
    void clearScripts();

    /// Every argument list "wsl" was called with, in order.
    QList<QStringList> calls() const;
    /// The calls whose first argument is the given one.
    QList<QStringList> calls(const QString& firstArgument) const;
    void clearCalls();

    /// The mode of the fake "cmd.exe" (see its header), "enabled" by default.
    void setCmdMode(const QString& mode);
    /// Every call of "cmd.exe": its working folder, then its arguments.
    QList<QStringList> cmdCalls() const;

    /// Leaves "wsl" and "cmd.exe" off PATH (an empty folder takes the
    /// fakes' place), as on a computer without WSL.
    void hideFromPath();
    /// Puts them back first on PATH.
    void showOnPath();

    /// The folder of the fake programs.
    static QString fakesDirectory();

    /// Writes the back end's distribution image: a tar (GNU tar) whose
    /// "root/trackforge/trackforge-server.sh" (the distribution user's
    /// "~/trackforge/trackforge-server.sh") starts the Python test back end
    /// of testing/mapping/backend (copied into the image with the peers'
    /// module) as "--port <the --ws_port given> --vio-folder <the workspace
    /// link the engine made at the distribution's root>", followed by the
    /// words of the environment variable TRACKFORGE_BACKEND_ARGS. The back
    /// end's records go to its standard output, that is to "wsl2.log".
    static bool writeBackendImage(const QString& tarPath, QString* error = nullptr);

private:
    static QList<QStringList> readLog(const QString& path);

    QTemporaryDir m_root;
    QTemporaryDir m_emptyBin;
    QByteArray m_savedPath;
    QByteArray m_savedRoot;
    QByteArray m_savedMode;
};

} // namespace korv::testing
