#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace korv::testing {

/// The fake "shutdown" of testing/lumeris/fakes first on PATH for as long
/// as this object lives, recording its calls in a folder of its own. PATH
/// becomes the fakes' folder and the system's /usr/bin:/bin only, so no
/// other "shutdown" can be run; the caller's PATH comes back at destruction.
class FakeShutdown
{
public:
    FakeShutdown();
    ~FakeShutdown();

    FakeShutdown(const FakeShutdown&) = delete;
    FakeShutdown& operator=(const FakeShutdown&) = delete;

    bool isValid() const;
    /// The arguments of every call, in order, each joined by spaces.
    QStringList calls() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    QByteArray m_savedLog;
    bool m_hadLog;
};

} // namespace korv::testing
