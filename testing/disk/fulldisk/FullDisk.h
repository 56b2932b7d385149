#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace korv::testing {

/// A small file system of a test's own that the test fills up, to show what a
/// writer does when the disk is full: writes fail with ENOSPC ("No space left
/// on device") while names, folders and empty files can still be made, as on
/// a real full disk.
///
/// How to use it:
/// 1. Make the test program with `veldra_add_full_disk_test(<name> SOURCES ...
///    LINKS ...)` (testing/disk/CMakeLists.txt; the arguments of
///    `veldra_add_test`). Its tests then run in a private mount namespace
///    (testing/disk/mountns.sh, by `unshare -m`, or `unshare -rm` where only a
///    user namespace can be made), so nothing they mount is seen outside it.
/// 2. Derive the fixture from `FullDiskTest`. Its SetUp mounts a fresh tmpfs
///    of `diskSize()` bytes at `disk().path()`, or skips the test with the
///    reason where no namespace or mount can be made; its TearDown unmounts.
///    A fixture's own SetUp calls `FullDiskTest::SetUp()` first and returns
///    when `IsSkipped()`.
/// 3. Put the files the test starts from on the disk while it has room, call
///    `disk().fill()`, run the write that must fail, and compare the files
///    with what they were. `disk().release()` gives the room back.
///
/// Never mounts outside such a namespace: without the runner's mark (or in
/// the mount namespace of process 1) the test is skipped.
class FullDisk
{
public:
    /// Why this process cannot mount file systems of its own; empty when it can.
    static QString unavailableReason();

    /// Mounts a tmpfs of `bytes` bytes in a new temporary folder.
    explicit FullDisk(qint64 bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    /// Why the mount, `fill` or `release` failed.
    QString error() const { return m_error; }

    /// The root of the small file system.
    QString path() const;
    QString filePath(const QString& name) const;

    /// Takes every free byte with a hidden filler file, then gives back
    /// `leaveFree` bytes (whole pages: 4096 leaves room for one small file);
    /// true once a write found no space left.
    bool fill(qint64 leaveFree = 0);
    /// Removes the filler file.
    bool release();
    /// The bytes still free.
    qint64 freeBytes() const;

    /// Every file below `folder` (hidden ones too, not the filler), by path,
    /// with its bytes: what a test compares before and after a failed write.
    static QMap<QString, QByteArray> filesBelow(const QString& folder);

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_error;
};

/// While it lives, this process may not write files beyond `bytes`: a write
/// past it fails with EFBIG ("File too large"; SIGXFSZ is ignored meanwhile),
/// the same way a full disk fails it, in any test and on any machine.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    unsigned long long m_saved = 0;
    void (*m_previousHandler)(int) = nullptr;
};

/// While it lives, `source` (a file or a folder) is also seen at `target`
/// (which must exist and be of the same kind), read-only when asked: a
/// second path to the same files, a folder that turned read-only (the source
/// bound over itself), or a file that cannot be deleted because something is
/// mounted on it. Only in the mount namespace of a full-disk test program
/// (`FullDisk::unavailableReason` empty); elsewhere, or when the mount
/// fails, nothing is mounted and `error` says why.
class BindMount
{
public:
    BindMount(const QString& source, const QString& target, bool readOnly = false);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_target;
    bool m_mounted = false;
    QString m_error;
};

/// Base fixture of full-disk tests: a fresh `FullDisk` for every test.
class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The size of the disk made for each test.
    virtual qint64 diskSize() const { return qint64(1) << 20; }
    FullDisk& disk() { return *m_disk; }

private:
    std::unique_ptr<FullDisk> m_disk;
};

} // namespace korv::testing
