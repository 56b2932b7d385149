#include <core/PoiExportWorker_p.h>

#include <fulldisk/FullDisk.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <veldratest/QtPrinters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using namespace korv;
using korv::testing::FullDisk;

namespace {

QImage noise(int seed)
{
    QImage image(96, 64, QImage::Format_RGB32);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    return image;
}

PoiExportWorker::NamedPicture named(const QString& name, const QImage& image)
{
    return {name, name, ShownPicture(image)};
}

class PoiExportFullDisk : public korv::testing::FullDiskTest
{
};

} // namespace

// Pictures exported on a disk with no room left: the export fails and says
// why, no picture is left empty or half written, and the pictures of an
// earlier export stay as they were.
TEST_F(PoiExportFullDisk, AnExportThatFindsNoRoomSaysWhyAndLeavesNoPartialPicture)
{
    const QDir folder(disk().filePath("pois"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    QList<PoiExportWorker::NamedPicture> pictures;
    for (int i = 1; i <= 5; ++i)
        pictures.append(named(QStringLiteral("Crack %1_1.jpg").arg(i), noise(i)));
    ASSERT_TRUE(PoiExportWorker::run(pictures.mid(0, 2), folder, TaskInfoPtr::create()));
    const auto before = FullDisk::filesBelow(folder.path());
    ASSERT_EQ(before.size(), 2);

    ASSERT_TRUE(disk().fill()) << qPrintable(disk().error());
    const auto info = TaskInfoPtr::create();
    EXPECT_FALSE(PoiExportWorker::run(pictures, folder, info));
    EXPECT_EQ(info->result(), Tasks::Failure);
    EXPECT_EQ(info->message(), QStringLiteral("Could not save 5 of 5 pictures: %1").arg(qt_error_string(ENOSPC)));
    EXPECT_EQ(FullDisk::filesBelow(folder.path()), before);
}

// A disk with room for some of four pictures, not all: the export fails
// with the system's reason and leaves the folder exactly as it was. The
// user's own picture of the same name as the first one, which the export
// would have replaced before the disk filled up, stays as it was, and so
// does a picture of an earlier export.
TEST_F(PoiExportFullDisk, AnExportThatRunsOutOfRoomPartWayLeavesTheFolderAsItWas)
{
    const QDir folder(disk().filePath("pois"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    ASSERT_TRUE(PoiExportWorker::run({named(QStringLiteral("Earlier_1"), noise(9))}, folder, TaskInfoPtr::create()));
    {
        QFile mine(folder.filePath(QStringLiteral("Crack 1_1.jpg")));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        ASSERT_EQ(mine.write("the user's own picture"), 22);
    }
    const auto before = FullDisk::filesBelow(folder.path());

    QList<PoiExportWorker::NamedPicture> pictures;
    for (int i = 1; i <= 4; ++i)
        pictures.append(named(QStringLiteral("Crack %1_1").arg(i), noise(i)));
    // Room for about two pictures, in whole pages.
    const qint64 page = 4096;
    const qint64 pages = (before.value(folder.filePath(QStringLiteral("Earlier_1.jpg"))).size() + page - 1) / page + 1;
    ASSERT_TRUE(disk().fill(page * 2 * pages)) << qPrintable(disk().error());

    // What the folder held after each picture: the pictures the disk took,
    // beside their files, and only the user's files under their names.
    int written = 0;
    QStringList visible;
    const auto info = TaskInfoPtr::create();
    QObject::connect(info.data(), &TaskInfo::progressChanged, [&](quint64, quint64) {
        const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        written = std::max<int>(written, int(all.size()) - 2);
        visible = QDir(folder).entryList(QDir::Files, QDir::Name);
    });
    EXPECT_FALSE(PoiExportWorker::run(pictures, folder, info));
    // The disk did take some of them before it was full.
    EXPECT_GE(written, 1);
    EXPECT_EQ(visible, QStringList({"Crack 1_1.jpg", "Earlier_1.jpg"}));
    EXPECT_EQ(info->result(), Tasks::Failure);
    EXPECT_TRUE(info->message().startsWith(QStringLiteral("Could not save ")));
    EXPECT_TRUE(info->message().endsWith(qt_error_string(ENOSPC))) << info->message().toStdString();
    EXPECT_EQ(FullDisk::filesBelow(folder.path()).keys(), before.keys());
    EXPECT_TRUE(FullDisk::filesBelow(folder.path()) == before);
}
