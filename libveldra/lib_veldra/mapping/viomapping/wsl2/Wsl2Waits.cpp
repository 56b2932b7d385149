/*
 * Keeps one atomic integer per wait, which `ms` reads and the setters overwrite. The table is
 * reached only through `values()`, so the defaults are stored before the first read or change,
 * whichever of them comes first.
 */
#include "wsl2/Wsl2Waits.h"

#include <QtGlobal>

#include <array>
#include <atomic>

namespace korv {

namespace {

std::array<std::atomic<int>, Wsl2Waits::WaitCount>& values()
{
    static std::array<std::atomic<int>, Wsl2Waits::WaitCount> inForce{};
    // The initialiser of a local static runs once; a thread arriving meanwhile waits, so it cannot
    // read the zeros of `inForce{}` or have its own setting overwritten.
    static const bool initialised = [] {
        for (int i = 0; i < Wsl2Waits::WaitCount; ++i)
            inForce[i].store(Wsl2Waits::defaultMs(static_cast<Wsl2Waits::Wait>(i)));
        return true;
    }();
    Q_UNUSED(initialised)
    return inForce;
}

} // namespace

int Wsl2Waits::defaultMs(Wait wait)
{
    switch (wait) {
    case WslQuery:
        return wslQueryMs;
    case DistroImport:
        return distroImportMs;
    case DistroUnregister:
        return distroUnregisterMs;
    case InstallPause:
        return installPauseMs;
    case BackendRunning:
        return backendRunningMs;
    case BackendRunningPoll:
        return backendRunningPollMs;
    case MapcomPause:
        return mapcomPauseMs;
    case ScriptStart:
        return scriptStartMs;
    case ScriptEnd:
        return scriptEndMs;
    case FilePoll:
        return filePollMs;
    case KernelUpdatePoll:
        return kernelUpdatePollMs;
    case WaitCount:
        break;
    }
    // Reached for `WaitCount` or a number outside the enum.
    return 0;
}

int Wsl2Waits::ms(Wait wait)
{
    // `WaitCount` is the array's size, so it is already one past the last index.
    if (wait < 0 || wait >= WaitCount)
        return 0;
    return values()[wait].load();
}

void Wsl2Waits::setForTests(Wait wait, int ms)
{
    if (wait >= 0 && wait < WaitCount)
        values()[wait].store(ms);
}

void Wsl2Waits::restoreDefaults()
{
    for (int i = 0; i < WaitCount; ++i)
        values()[i].store(defaultMs(static_cast<Wait>(i)));
}

} // namespace korv
