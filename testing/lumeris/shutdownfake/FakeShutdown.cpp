/*
 * Replaces PATH and the log variable in the constructor, puts both back in the destructor, and
 * reads the recorded calls from calls.txt in the object's temporary folder.
 */
#include "FakeShutdown.h"

#include <QDir>
#include <QFile>

namespace korv::testing {

namespace {
constexpr const char* LogVariable = "FAKE_SHUTDOWN_LOG";
}

FakeShutdown::FakeShutdown()
    : m_savedPath(qgetenv("PATH")), m_savedLog(qgetenv(LogVariable)), m_hadLog(qEnvironmentVariableIsSet(LogVariable))
{
    qputenv("PATH", QByteArray(LUMERIS_FAKES_DIR) + ":/usr/bin:/bin");
    qputenv(LogVariable, QFile::encodeName(QDir(m_dir.path()).filePath(QStringLiteral("calls.txt"))));
}

FakeShutdown::~FakeShutdown()
{
    qputenv("PATH", m_savedPath);
    // qgetenv gives an empty array for an unset variable as well as an empty one, so m_hadLog
    // decides between restoring and unsetting.
    if (m_hadLog)
        qputenv(LogVariable, m_savedLog);
    else
        qunsetenv(LogVariable);
}

bool FakeShutdown::isValid() const
{
    return m_dir.isValid();
}

QStringList FakeShutdown::calls() const
{
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("calls.txt")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace korv::testing
