#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace veldrabench {

/// A kB figure of /proc/self/status, such as "VmRSS:" or "VmHWM:" (0 when
/// it cannot be read).
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

/// Starts a fresh peak (the kernel's high-water mark is set back to the
/// current resident size) and answers that size in kB. The heap first gives
/// back what was freed: the C library otherwise keeps it resident for the
/// next allocations, so the size answered would still hold what the caller
/// freed before (a previous repetition's objects), and what it then makes
/// again would fill that space unseen.
inline qint64 resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKiB("VmRSS:");
}

/// The peak resident size added since `resetPeak` answered `baselineKiB`.
inline qint64 peakAddedKiB(qint64 baselineKiB)
{
    return statusKiB("VmHWM:") - baselineKiB;
}

} // namespace veldrabench
