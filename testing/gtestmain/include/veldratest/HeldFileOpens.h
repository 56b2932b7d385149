#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <memory>

namespace veldratest {

/// Holds every open of one file, as a file on a stalled network drive holds
/// its readers: while the hold lasts, an `open` of the file anywhere in the
/// test program (whatever library opens it, on whatever thread) waits until
/// the test lets it go. A test that the window never waits on such an open
/// holds the very file the program opens, so it fails whenever the program
/// opens it on the window's thread, however the libraries in between lock.
///
/// The hold lives in the test program itself, so it is made on every machine
/// and file system, as any user: the library `veldra_heldopens`, which a test
/// that holds opens links, stands in front of the C library's `open` and
/// `openat` and makes an open of the held file (by any path: it is known by
/// its device and inode) wait. An open without blocking (O_NONBLOCK) fails
/// at once instead, with EWOULDBLOCK, as one of a leased file does. One file
/// is held at a time; `error` says why a hold could not be made (no such
/// file, another one held), and the test then fails with it.
///
/// `opensWaiting` tells whether an open waits on the hold now; `release`
/// lets the opens go on and answers whether the hold was still in place. A
/// watchdog gives the hold up after a generous deadline, so a thread that
/// waits by mistake is freed and its test fails instead of hanging.
class __attribute__((visibility("default"))) HeldFileOpens
{
public:
    explicit HeldFileOpens(const QString& path, std::chrono::seconds deadline = std::chrono::seconds(20));
    HeldFileOpens(const HeldFileOpens&) = delete;
    HeldFileOpens& operator=(const HeldFileOpens&) = delete;
    ~HeldFileOpens();

    /// Why the hold could not be made; empty when it was.
    QString error() const { return m_error; }
    /// Whether the hold is in place: made, not released, and not given up by
    /// the watchdog.
    bool isHeld();
    /// Whether an open of the file waits on the hold now.
    bool opensWaiting();
    /// Lets the opens go on; true when the hold was still in place.
    bool release();

private:
    void letGo();

    struct Private;
    std::unique_ptr<Private> d;
    QString m_error;
};

} // namespace veldratest
