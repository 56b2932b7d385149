#include <coretools/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using korv::RegularFile;

namespace {

/// A folder holding one thing of every kind a named path may lead to.
struct Things
{
    QTemporaryDir dir;
    QDir root{dir.path()};

    Things()
    {
        write("small", "0123456789");
        write("empty", "");
        QFile::link(root.filePath(QStringLiteral("small")), root.filePath(QStringLiteral("link-to-small")));
        ::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("fifo"))).constData(), 0600);
        QFile::link(QStringLiteral("/dev/zero"), root.filePath(QStringLiteral("zero")));
        root.mkdir(QStringLiteral("folder"));
        QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(QStringLiteral("dangling")));
    }

    void write(const char* name, const QByteArray& bytes)
    {
        QFile file(root.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString path(const QString& name) const { return root.filePath(name); }
};

struct Case
{
    const char* name;
    qint64 cap;
    /// The bytes read; null when refused.
    const char* content;
    /// What the refusal says after the file's path.
    const char* why;
};

TEST(RegularFile, OpensOnlyRegularFilesUnderTheCapAndNeverWaits)
{
    Things things;
    const Case cases[] = {
        {"small", 10, "0123456789", ""},
        {"small", 100, "0123456789", ""},
        {"empty", 0, "", ""},
        {"link-to-small", 10, "0123456789", ""},
        {"small", 9, nullptr, " is larger than 9 bytes"},
        {"fifo", 100, nullptr, " is a named pipe, not a regular file"},
        {"zero", 100, nullptr, " is a character device, not a regular file"},
        {"folder", 100, nullptr, " is a folder, not a regular file"},
        {"dangling", 100, nullptr, ": No such file or directory"},
        {"missing", 100, nullptr, ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = things.path(QLatin1String(c.name));
        const bool accepted = c.content != nullptr;
        QString checkError;
        EXPECT_EQ(RegularFile::check(path, c.cap, &checkError), accepted);

        QFile file;
        QString openError;
        ASSERT_EQ(RegularFile::open(file, path, c.cap, &openError), accepted) << qPrintable(openError);
        QByteArray bytes("untouched");
        QString readError;
        ASSERT_EQ(RegularFile::read(path, c.cap, bytes, &readError), accepted) << qPrintable(readError);
        if (accepted) {
            EXPECT_TRUE(file.isOpen());
            EXPECT_EQ(file.readAll(), QByteArray(c.content));
            EXPECT_EQ(bytes, QByteArray(c.content));
            continue;
        }
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(bytes, QByteArray("untouched"));
        for (const QString& error : {checkError, openError, readError}) {
            EXPECT_TRUE(error.contains(path)) << qPrintable(error);
            EXPECT_TRUE(error.endsWith(QLatin1String(c.why))) << qPrintable(error);
        }
    }
}

// The program's own files are made where they are missing; anything else in
// their place must be a regular file, or lead to one where links are followed.
TEST(RegularFile, AProgramsOwnFileIsMissingOrRegular)
{
    Things things;
    const struct
    {
        const char* name;
        qint64 cap;
        /// What a refusal says after the file's path when links are
        /// followed; null when accepted. Where links are refused, a link is
        /// refused as such and the rest is answered the same.
        const char* why;
        bool link;
    } cases[] = {
        {"missing", 10, nullptr, false},
        {"small", 10, nullptr, false},
        {"small", 9, " is larger than 9 bytes", false},
        {"link-to-small", 10, nullptr, true},
        {"dangling", 10, " is a symbolic link that leads nowhere", true},
        {"fifo", 10, " is a named pipe, not a regular file", false},
        {"zero", 10, " is a character device, not a regular file", true},
        {"folder", 10, " is a folder, not a regular file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = things.path(QLatin1String(c.name));
        for (const RegularFile::Links links : {RegularFile::Links::Followed, RegularFile::Links::Refused}) {
            const char* why = links == RegularFile::Links::Refused && c.link ? " is a symbolic link, not a regular file"
                                                                             : c.why;
            QString error;
            EXPECT_EQ(RegularFile::checkOwn(path, c.cap, links, &error), why == nullptr) << qPrintable(error);
            if (why) {
                EXPECT_TRUE(error.startsWith(path)) << qPrintable(error);
                EXPECT_TRUE(error.endsWith(QLatin1String(why))) << qPrintable(error);
            }
        }
    }
    EXPECT_FALSE(QFileInfo::exists(things.path(QStringLiteral("missing"))));
}

// A store SQLite opens comes with the files SQLite keeps beside it: each is
// missing or a regular file, and never a link (SQLite never follows one
// there). Beside a store that is a link, they are looked at beside the file
// it leads to, where SQLite keeps them.
TEST(RegularFile, ADatabaseIsCheckedWithTheFilesBesideIt)
{
    Things things;
    const QDir target(things.path(QStringLiteral("folder")));
    const QString linked = things.path(QStringLiteral("linked.sqlite"));
    {
        QFile store(target.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(target.filePath(QStringLiteral("store.sqlite")), linked));
    const struct
    {
        /// The store, in the folder of things.
        const char* store;
        /// What stands beside it, named after the file SQLite names its
        /// companions by, and which of the things it is (null: nothing).
        const char* companion;
        const char* thing;
        /// What a refusal says after the companion's path; null when taken.
        const char* why;
    } cases[] = {
        {"small", "-journal", nullptr, nullptr},
        {"small", "-journal", "empty", nullptr},
        {"small", "-journal", "fifo", " is a named pipe, not a regular file"},
        {"small", "-wal", "fifo", " is a named pipe, not a regular file"},
        {"small", "-shm", "fifo", " is a named pipe, not a regular file"},
        {"small", "-wal", "folder", " is a folder, not a regular file"},
        {"small", "-journal", "link-to-small", " is a symbolic link, not a regular file"},
        {"small", "-journal", "dangling", " is a symbolic link, not a regular file"},
        {"missing", "-journal", "fifo", " is a named pipe, not a regular file"},
        {"linked.sqlite", "-journal", "fifo", " is a named pipe, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.store) + c.companion + " " + (c.thing ? c.thing : "nothing"));
        const QString store = things.path(QLatin1String(c.store));
        const QString beside = (QLatin1String(c.store) == QLatin1String("linked.sqlite")
                                    ? target.filePath(QStringLiteral("store.sqlite"))
                                    : store)
            + QLatin1String(c.companion);
        if (c.thing) {
            ASSERT_TRUE(QFile::rename(things.path(QLatin1String(c.thing)), beside));
        }
        QString error;
        EXPECT_EQ(RegularFile::checkOwnDatabase(store, &error), c.why == nullptr) << qPrintable(error);
        if (c.why) {
            EXPECT_EQ(error, beside + QLatin1String(c.why));
        }
        if (c.thing) {
            ASSERT_TRUE(QFile::rename(beside, things.path(QLatin1String(c.thing))));
        }
    }
    // What stands beside the link itself is no file of SQLite's.
    ASSERT_TRUE(QFile::rename(things.path(QStringLiteral("fifo")), linked + QStringLiteral("-journal")));
    EXPECT_TRUE(RegularFile::checkOwnDatabase(linked));
    // The store itself is checked as before.
    EXPECT_FALSE(RegularFile::checkOwnDatabase(things.path(QStringLiteral("zero"))));
}

TEST(RegularFile, ANamedPipeWithAWriterIsRefusedToo)
{
    Things things;
    const QString fifo = things.path(QStringLiteral("fifo"));
    // A writer that holds the pipe open and never writes.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(RegularFile::read(fifo, 100, bytes, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("named pipe"))) << qPrintable(error);
    ::close(writer);
}

TEST(RegularFile, AnUnreadableFileGivesTheSystemsText)
{
    Things things;
    const QString path = things.path(QStringLiteral("small"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QFile file;
    QString error;
    EXPECT_FALSE(RegularFile::open(file, path, 100, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot open %1: Permission denied").arg(path));
}

} // namespace
