#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <algorithm>

#include <malloc.h>
#include <sys/resource.h>

namespace veldratest {

/// True in the address sanitizer's build. There a figure of time or memory
/// measures the sanitizer (its quarantine holds up to 256 MiB of freed
/// blocks, and every step runs several times slower), so tests hold such
/// figures to their bounds in the plain build only.
/// (GCC says so by `__SANITIZE_ADDRESS__`, Clang by `__has_feature`.)
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool underAddressSanitizer = false;
#endif

/// A memory field of a process's status ("VmRSS:" resident now, "VmHWM:"
/// its peak) in bytes, or -1 where it cannot be read. `pid` 0 is this
/// process.
inline qint64 processMemory(qint64 pid, const char* field)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

/// Starts a new peak of this process's resident memory ("VmHWM:"); false
/// where the system does not allow it.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

/// The peak resident memory that `work` adds to this process: its peak
/// while `work` runs over its resident size when it starts; -1 where the
/// system does not let a process start a new peak.
template <typename Work>
qint64 peakAddedBy(Work work)
{
    const bool known = resetPeakMemory();
    const qint64 before = processMemory(0, "VmRSS:");
    work();
    // What the work freed of what was there before takes nothing off.
    return known ? std::max<qint64>(0, processMemory(0, "VmHWM:") - before) : -1;
}

/// The processor time this process has used so far, every thread of it
/// (not its children), in seconds.
inline double processCpuSeconds()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// `read` applied to the C library's account of its heap, or -1 where the
/// C library gives none (another allocator, as the address sanitizer's,
/// serves the process).
template <typename Read>
qint64 fromHeapAccount(Read read)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    if (underAddressSanitizer)
        return -1;
    return read(mallinfo2());
#else
    Q_UNUSED(read)
    return -1;
#endif
}

/// The bytes this process's heap holds in use now, its small blocks and the
/// ones it mapped (what is freed is not counted, unlike a resident size the
/// heap keeps for later); -1 where the C library does not say.
inline qint64 heapInUse()
{
    return fromHeapAccount([](const auto& heap) { return qint64(heap.uordblks + heap.hblkhd); });
}

/// The bytes this process's heap holds from the system now: what is in use
/// and what is freed but kept for later (its arenas and the blocks it
/// mapped); -1 where the C library does not say.
inline qint64 heapHeld()
{
    return fromHeapAccount([](const auto& heap) { return qint64(heap.arena + heap.hblkhd); });
}

/// The bytes of the blocks this process's heap mapped on their own (each
/// large block it did not take from an arena); -1 where the C library does
/// not say.
inline qint64 heapMapped()
{
    return fromHeapAccount([](const auto& heap) { return qint64(heap.hblkhd); });
}

} // namespace veldratest
