#include <coretools/WholeFileWriter.h>

#include <fulldisk/FullDisk.h>
#include <veldratest/FullDevice.h>
#include <veldratest/QtPrinters.h>

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using coretoolstest::pattern;
using coretoolstest::permissionBits;
using coretoolstest::readFile;
using coretoolstest::writeFile;
using korv::WholeFileWriter;
using korv::testing::FileSizeLimit;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t fileType(const QString& path)
{
    struct stat status{};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & S_IFMT;
}

/// The two forms of the writer, each writing `bytes` to `path`.
struct Form
{
    const char* name;
    std::function<bool(const QString& path, const QByteArray& bytes, QString* error)> write;
};

const Form forms[] = {
    {"whole bytes", [](const QString& path, const QByteArray& bytes,
                       QString* error) { return WholeFileWriter::writeFile(path, bytes, error); }},
    {"in pieces",
     [](const QString& path, const QByteArray& bytes, QString* error) {
         WholeFileWriter file(path);
         bool ok = file.open(QIODevice::WriteOnly);
         // Pieces of uneven sizes, the way an image writer hands them over.
         for (qsizetype at = 0; ok && at < bytes.size(); at += 1000)
             ok = file.write(bytes.mid(at, 1000)) == qMin<qsizetype>(1000, bytes.size() - at);
         ok = ok && file.commit();
         *error = file.errorString();
         return ok;
     }},
};

class WholeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(WholeFileWriterTest, WritesNewAndReplacesExistingFilesWholeInBothForms)
{
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QByteArray first = pattern(40000, 'a');
        const QByteArray second = pattern(10, 'b');
        QString error;
        ASSERT_TRUE(form.write(path("flight.ekvo"), first, &error)) << qPrintable(error);
        EXPECT_EQ(readFile(path("flight.ekvo")), first);
        ASSERT_TRUE(form.write(path("flight.ekvo"), second, &error)) << qPrintable(error);
        EXPECT_EQ(readFile(path("flight.ekvo")), second);
        ASSERT_TRUE(form.write(path("empty"), QByteArray(), &error)) << qPrintable(error);
        EXPECT_TRUE(QFileInfo(path("empty")).isFile());
        EXPECT_EQ(QFileInfo(path("empty")).size(), 0);
        EXPECT_EQ(entries(dir.path()), QStringList({"empty", "flight.ekvo"})); // no temporary file left
    }
}

// A writer that goes back to fill in what it only knows at the end, and one
// that writes text.
TEST_F(WholeFileWriterTest, SeeksWithinTheFileAndTakesText)
{
    WholeFileWriter file(path("points.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(file.isSequential());
    ASSERT_EQ(file.write("0000-body"), 9);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write("size"), 4);
    EXPECT_EQ(file.size(), 9);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path("points.bin")), QByteArray("size-body"));

    WholeFileWriter text(path("run.bat"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    QTextStream(&text) << "echo " << 42 << "\n";
    ASSERT_TRUE(text.commit());
    EXPECT_EQ(readFile(path("run.bat")), QByteArray("echo 42\n"));
}

TEST_F(WholeFileWriterTest, WhatIsNotCommittedLeavesTheFileAsItWas)
{
    writeFile(path("user.dat"), "old");
    struct Case
    {
        const char* what;
        std::function<void(WholeFileWriter&)> end;
    };
    const Case cases[] = {
        {"cancelled", [](WholeFileWriter& file) { file.cancel(); }},
        {"closed", [](WholeFileWriter& file) { file.close(); }},
        {"destroyed", [](WholeFileWriter&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            WholeFileWriter file(path("user.dat"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(pattern(100, 'n')), 100);
            c.end(file);
            if (!file.isOpen()) {
                EXPECT_FALSE(file.commit());
            }
        }
        EXPECT_EQ(readFile(path("user.dat")), QByteArray("old"));
        EXPECT_EQ(entries(dir.path()), QStringList({"user.dat"}));
    }
}

// A disk that fills up: the process's file-size limit fails writes past it
// the way a full disk does (here "File too large"). Small files matter most:
// they fit in a buffer whose last flush is easily left unchecked.
TEST_F(WholeFileWriterTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const qint64 limit = 4096;
    for (const Form& form : forms) {
        for (const int size : {100, 5000, 20000, 3 * 1024 * 1024}) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(size) + " bytes");
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
            const QByteArray old = pattern(3000, 'o');
            writeFile(path("flight.ekvo"), old);
            QString error;
            bool written = false;
            {
                // Full before the first byte for a small file, part-way for the others.
                FileSizeLimit full(size <= 100 ? 0 : limit);
                ASSERT_TRUE(full.isActive());
                written = form.write(path("flight.ekvo"), pattern(size, 'n'), &error);
                // A new file fails the same way and leaves nothing.
                EXPECT_FALSE(form.write(path("new.ekvo"), pattern(size, 'n'), &error));
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error, qt_error_string(EFBIG));
            EXPECT_EQ(readFile(path("flight.ekvo")), old);
            EXPECT_EQ(entries(dir.path()), QStringList({"flight.ekvo"}));
        }
    }
}

// A device (null and full devices of the test's own, never the system's) is
// written into, never replaced by a regular file, also behind a symbolic
// link; a full one fails with the system's text.
TEST_F(WholeFileWriterTest, DevicesAreWrittenIntoAndNeverReplaced)
{
    const QString null = path("null");
    const QString full = path("full");
    if (!veldratest::makeMemoryDevice(QFile::encodeName(null).constData(), veldratest::MemoryDevice::Null)
        || !veldratest::makeMemoryDevice(QFile::encodeName(full).constData(), veldratest::MemoryDevice::Full))
        GTEST_SKIP() << "no device node can be made here: " << qt_error_string(errno).toStdString();
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        QString error;
        EXPECT_TRUE(form.write(null, pattern(100, 'd'), &error)) << qPrintable(error);
        EXPECT_FALSE(form.write(full, pattern(100, 'x'), &error));
        EXPECT_EQ(error, qt_error_string(ENOSPC));
        EXPECT_EQ(fileType(null), mode_t(S_IFCHR));
        EXPECT_EQ(fileType(full), mode_t(S_IFCHR));
    }
    ASSERT_TRUE(QFile::link(null, path("null-link")));
    EXPECT_TRUE(WholeFileWriter::writeFile(path("null-link"), "bytes"));
    EXPECT_EQ(fileType(path("null-link")), mode_t(S_IFLNK));
    EXPECT_EQ(fileType(null), mode_t(S_IFCHR));
}

// A folder is refused; a FIFO with a reader gets the bytes, one without a
// reader is refused at once, not waited on; both stay what they were.
TEST_F(WholeFileWriterTest, FoldersAndFifosAreNeverReplaced)
{
    // A folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QString error;
    EXPECT_FALSE(WholeFileWriter::writeFile(path("folder"), "bytes", &error));
    EXPECT_EQ(error, qt_error_string(EISDIR));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());

    const QString fifo = path("records");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto writeInTime = [&](const QByteArray& bytes, QString* why) {
        auto writing = std::async(std::launch::async, [&] { return WholeFileWriter::writeFile(fifo, bytes, why); });
        if (writing.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            // Let the blocked writer go before failing.
            const int unblock = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
            writing.wait();
            ::close(unblock);
            ADD_FAILURE() << "the write waited for a reader";
            return false;
        }
        return writing.get();
    };
    EXPECT_FALSE(writeInTime("no reader", &error));
    EXPECT_EQ(error, qt_error_string(ENXIO));
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(writeInTime("to the reader", &error)) << qPrintable(error);
    char received[64] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), ssize_t(13));
    EXPECT_EQ(QByteArray(received), QByteArray("to the reader"));
    ::close(reader);
    EXPECT_EQ(fileType(fifo), mode_t(S_IFIFO));
}

TEST_F(WholeFileWriterTest, ASymbolicLinkStaysAndItsTargetIsReplaced)
{
    writeFile(path("real.ekvo"), "old");
    ASSERT_TRUE(QFile::link(path("real.ekvo"), path("link.ekvo")));
    ASSERT_TRUE(WholeFileWriter::writeFile(path("link.ekvo"), "new"));
    EXPECT_EQ(fileType(path("link.ekvo")), mode_t(S_IFLNK));
    EXPECT_EQ(readFile(path("real.ekvo")), QByteArray("new"));
}

TEST_F(WholeFileWriterTest, PermissionsAreKeptAndNeverWidened)
{
    const mode_t umask = ::umask(022);
    // A replaced file keeps its own.
    writeFile(path("secret.conf"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret.conf")).constData(), 0600), 0);
    ASSERT_TRUE(WholeFileWriter::writeFile(path("secret.conf"), "new"));
    EXPECT_EQ(permissionBits(path("secret.conf")), mode_t(0600));
    // A new file, and one that replaces a more open one, at most what it
    // was limited to.
    writeFile(path("open.bag"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("open.bag")).constData(), 0666), 0);
    for (const char* name : {"copy.bag", "open.bag"}) {
        SCOPED_TRACE(name);
        WholeFileWriter copy(path(name));
        copy.setPermissionsAtMost(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                  | QFileDevice::ReadUser | QFileDevice::WriteUser);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_TRUE(copy.commit());
        EXPECT_EQ(permissionBits(path(name)), mode_t(0640));
    }
    ::umask(umask);
}

TEST_F(WholeFileWriterTest, RefusesModesThatAreNotAWholeWrite)
{
    writeFile(path("log.txt"), "old");
    for (const QIODevice::OpenMode mode : {QIODevice::OpenMode(QIODevice::ReadOnly),
                                           QIODevice::OpenMode(QIODevice::ReadWrite),
                                           QIODevice::WriteOnly | QIODevice::Append,
                                           QIODevice::WriteOnly | QIODevice::NewOnly}) {
        WholeFileWriter file(path("log.txt"));
        EXPECT_FALSE(file.open(mode));
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_EQ(readFile(path("log.txt")), QByteArray("old"));
    QString error;
    EXPECT_FALSE(WholeFileWriter::writeFile(path("missing/log.txt"), "new", &error));
    EXPECT_EQ(error, qt_error_string(ENOENT));
}
