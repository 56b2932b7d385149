/*
 * Puts a folder of fake programs first on PATH and sets up their state as files under a temporary
 * root, which FAKE_WSL_ROOT names. A test writes registered names, status text, distro folders and
 * scripted outcomes there, then reads calls.log and cmd.log back as argument lists. The
 * environment belongs to the whole process, so objects whose lives overlap must be destroyed in
 * reverse order for the caller's values to return. Separately, writeBackendImage packs a tar with
 * the same root/trackforge layout that addBackendDistro makes in place.
 */
#include "wslfakes/FakeWsl.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace korv::testing {

namespace {

const char* const rootVariable = "FAKE_WSL_ROOT";
const char* const modeVariable = "FAKE_CMD_MODE";
// PATH keeps just these folders behind the fakes, so programs elsewhere on the caller's PATH are
// not found.
const QByteArray systemPath = "/usr/bin:/bin";

// Replaces the whole file and counts a short write as failure. QFile does not make folders, so the
// parent must exist already.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

FakeWsl::FakeWsl()
    : m_savedPath(qgetenv("PATH"))
    , m_savedRoot(qgetenv(rootVariable))
    , m_savedMode(qgetenv(modeVariable))
{
    // The caller's values were saved by the initialisers above, before this first change. Clearing
    // the mode keeps an inherited value from reaching the fakes.
    qputenv(rootVariable, QFile::encodeName(m_root.path()));
    qunsetenv(modeVariable);
    showOnPath();
}

FakeWsl::~FakeWsl()
{
    qputenv("PATH", m_savedPath);
    // An empty saved value is taken as unset, here and for the mode below.
    if (m_savedRoot.isEmpty())
        qunsetenv(rootVariable);
    else
        qputenv(rootVariable, m_savedRoot);
    if (m_savedMode.isEmpty())
        qunsetenv(modeVariable);
    else
        qputenv(modeVariable, m_savedMode);
}

bool FakeWsl::isValid() const
{
    return m_root.isValid() && m_emptyBin.isValid() && QFile::exists(QDir(fakesDirectory()).filePath("wsl"));
}

QString FakeWsl::root() const
{
    return m_root.path();
}

void FakeWsl::setRegistered(const QStringList& names)
{
    // The list is replaced, not extended. An empty one leaves an empty file, which registered()
    // reads the same as a missing file: no names.
    QByteArray content;
    for (const QString& name : names)
        content += name.toUtf8() + '\n';
    writeFile(QDir(root()).filePath("registered"), content);
}

QStringList FakeWsl::registered() const
{
    QFile file(QDir(root()).filePath("registered"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString FakeWsl::distroRoot(const QString& name) const
{
    // Asking for the path also creates the folder, so callers can write into it at once. It does
    // not register the name.
    const QString path = QDir(root()).filePath(QStringLiteral("distros/%1/rootfs").arg(name));
    QDir().mkpath(path);
    return path;
}

void FakeWsl::addBackendDistro(const QString& name, const QByteArray& serverScript)
{
    const QString folder = QDir(distroRoot(name)).filePath(QStringLiteral("root/trackforge"));
    QDir().mkpath(folder);
    const QString script = QDir(folder).filePath(QStringLiteral("trackforge-server.sh"));
    writeFile(script, "#!/bin/bash\n" + serverScript + "\n");
    // A newly written file is not executable, so the owner's right to run it is added here.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Reading the list first keeps the other distros. A second call with the same name replaces
    // its script but does not list the name twice.
    QStringList names = registered();
    if (!names.contains(name)) {
        names.append(name);
        setRegistered(names);
    }
}

void FakeWsl::setStatus(const QString& text)
{
    writeFile(QDir(root()).filePath("status"), text.toUtf8());
}

QString FakeWsl::statusAskingForUpdate()
{
    return QStringLiteral("Default Distribution: Ubuntu\n"
                          "Default Version: 2\n"
                          "\n"
                          "The WSL 2 kernel file is not found. To update or restore the kernel please run "
                          "'wsl.exe --update'.\n");
}

void FakeWsl::script(const QString& verb, const QStringList& outcomes)
{
    const QString folder = QDir(root()).filePath("script");
    QDir().mkpath(folder);
    // Appending lets calls build on each other: outcomes a and b, then c in a second call, leave
    // three lines in that order. Use clearScripts to start over.
    QFile file(QDir(folder).filePath(verb));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        for (const QString& outcome : outcomes)
            file.write(outcome.toUtf8() + '\n');
    }
}

void FakeWsl::clearScripts()
{
    QDir(QDir(root()).filePath("script")).removeRecursively();
}

QList<QStringList> FakeWsl::readLog(const QString& path)
{
    QList<QStringList> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Splitting leaves an empty piece after the final newline, which is no call.
        if (line.isEmpty())
            continue;
        // Splitting on 0x1f keeps spaces within arguments and also empty arguments. Two arguments
        // give three pieces, the last always empty, and dropping it leaves the two.
        QStringList arguments = QString::fromUtf8(line).split(QChar(0x1f));
        arguments.removeLast(); // each argument ends with the separator
        entries.append(arguments);
    }
    return entries;
}

QList<QStringList> FakeWsl::calls() const
{
    return readLog(QDir(root()).filePath("calls.log"));
}

QList<QStringList> FakeWsl::calls(const QString& firstArgument) const
{
    QList<QStringList> matching;
    for (const QStringList& call : calls()) {
        // An entry may hold no arguments, and first() must not be called on an empty list.
        if (!call.isEmpty() && call.first() == firstArgument)
            matching.append(call);
    }
    return matching;
}

void FakeWsl::clearCalls()
{
    QFile::remove(QDir(root()).filePath("calls.log"));
    QFile::remove(QDir(root()).filePath("cmd.log"));
}

void FakeWsl::setCmdMode(const QString& mode)
{
    qputenv(modeVariable, mode.toUtf8());
}

QList<QStringList> FakeWsl::cmdCalls() const
{
    return readLog(QDir(root()).filePath("cmd.log"));
}

void FakeWsl::hideFromPath()
{
    // An empty folder takes the place of the fakes, while the system folders stay so that ordinary
    // tools still run.
    qputenv("PATH", QFile::encodeName(m_emptyBin.path()) + ':' + systemPath);
}

void FakeWsl::showOnPath()
{
    qputenv("PATH", QFile::encodeName(fakesDirectory()) + ':' + systemPath);
}

QString FakeWsl::fakesDirectory()
{
    return QStringLiteral(MAPPING_FAKES_DIR);
}

bool FakeWsl::writeBackendImage(const QString& tarPath, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The tree is deleted when this function returns, on failure too; only the tar is left.
    QTemporaryDir tree;
    if (!tree.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QDir folder(QDir(tree.path()).filePath(QStringLiteral("root/trackforge")));
    if (!QDir().mkpath(folder.path()))
        return fail(QStringLiteral("cannot make ") + folder.path());
    const QString backend = QStringLiteral(MAPPING_BACKEND_DIR "/maplab_backend.py");
    const QString peer = QStringLiteral(MAPPING_PEERS_DIR "/veldrapeer.py");
    for (const QString& source : {backend, peer}) {
        if (!QFile::copy(source, folder.filePath(QFileInfo(source).fileName())))
            return fail(QStringLiteral("cannot copy ") + source);
    }
    const QString script = folder.filePath(QStringLiteral("trackforge-server.sh"));
    // The script takes the port as its second argument and uses the most recently changed
    // workspace_* entry as the folder. With exec, Python replaces the shell, so signals sent to
    // this process reach the server. TRACKFORGE_BACKEND_ARGS is unquoted so that it can hold
    // several arguments.
    const QByteArray text = "#!/bin/bash\n"
                            "# Started as ./trackforge-server.sh --ws_port PORT in ~/trackforge.\n"
                            "[ \"$1\" = --ws_port ] || { echo \"usage: $0 --ws_port PORT\" >&2; exit 2; }\n"
                            "vio=$(ls -dt \"$FAKE_WSL_DISTRO_ROOT\"/workspace_* 2>/dev/null | head -n 1)\n"
                            "[ -n \"$vio\" ] || { echo \"no workspace link\" >&2; exit 2; }\n"
                            "exec /usr/bin/python3 \"$HOME/trackforge/maplab_backend.py\" --port \"$2\" "
                            "--vio-folder \"$vio\" $TRACKFORGE_BACKEND_ARGS\n";
    if (!writeFile(script, text)
        || !QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("cannot write ") + script);
    QProcess tar;
    // With -C the stored names start at root/, so unpacking into a distro's root folder yields
    // root/trackforge there.
    tar.start(QStringLiteral("/usr/bin/tar"), {QStringLiteral("-cf"), tarPath, QStringLiteral("-C"), tree.path(),
                                               QStringLiteral("root")});
    // A tar that cannot start also makes waitForFinished return false, as does one still running
    // after 60 seconds.
    if (!tar.waitForFinished(60000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        return fail(QStringLiteral("tar failed: ") + QString::fromUtf8(tar.readAllStandardError()));
    return true;
}

} // namespace korv::testing
