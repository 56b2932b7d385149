/*
 * Fills a test disk to the last byte it will take and checks that both ways of writing a whole
 * file, the one-call form and open, write, commit, fail with the system's ENOSPC text and leave
 * the old file intact.
 */
#include <coretools/WholeFileWriter.h>

#include <fulldisk/FullDisk.h>
#include <veldratest/QtPrinters.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

using korv::WholeFileWriter;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A marker instead of empty bytes, so that a file that cannot be opened is not mistaken for
    // one that was emptied.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

class WholeFileWriterFullDisk : public korv::testing::FullDiskTest
{
};

} // namespace

// On a disk with no room left, a small file is not replaced by an empty one.
TEST_F(WholeFileWriterFullDisk, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    const QString path = disk().filePath("flight.ekvo");
    const QByteArray old(1600, 'o');
    ASSERT_TRUE(WholeFileWriter::writeFile(path, old));
    // Only after the old file is written, which itself needs room.
    ASSERT_TRUE(disk().fill()) << qPrintable(disk().error());

    // One size below the old file's 1600 bytes, one just above it and one far above.
    for (const int size : {10, 1700, 40000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(WholeFileWriter::writeFile(path, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error, qt_error_string(ENOSPC));
        EXPECT_EQ(readFile(path), old);

        WholeFileWriter file(disk().filePath("new.ekvo"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a name still fits
        // The result goes unchecked here because the test requires the failure from commit().
        file.write(QByteArray(size, 'n'));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorString(), qt_error_string(ENOSPC));
        EXPECT_EQ(QDir(disk().path()).entryList(QDir::Files), QStringList({"flight.ekvo"}));
    }

    ASSERT_TRUE(disk().release());
    EXPECT_TRUE(WholeFileWriter::writeFile(path, "room again"));
    EXPECT_EQ(readFile(path), QByteArray("room again"));
}
