#include "PoiFixture.h"

#include <poiviewmodel/SnapshotImageProvider.h>

#include <mission/ISnapshot.h>
#include <mission/PictureProperties.h>

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/ProcessMemory.h>

#include <iostream>
#include <memory>
#include <vector>

using namespace korv;

namespace {

struct ProviderCase
{
    const char* id;
    QSize requested;
    QSize expectedSize; // the size out-parameter; invalid for a null image
    QSize expectedImage;
};

class SnapshotImageProviderTest : public ::testing::TestWithParam<ProviderCase>
{
protected:
    void SetUp() override
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        snapshot = std::make_unique<Snapshot>(QStringLiteral("abc"), new Picture(image));
        bare = std::make_unique<Snapshot>(QStringLiteral("bare"), nullptr);
    }

    std::unique_ptr<Snapshot> snapshot;
    std::unique_ptr<Snapshot> bare;
};

TEST_P(SnapshotImageProviderTest, ServesPicturesAndTiles)
{
    const ProviderCase c = GetParam();
    SnapshotImageProvider provider;
    QSize size(-7, -7);
    const QImage image = provider.requestImage(QString::fromUtf8(c.id), &size, c.requested);
    if (!c.expectedImage.isValid()) {
        EXPECT_TRUE(image.isNull());
        return;
    }
    EXPECT_EQ(size, c.expectedSize);
    EXPECT_EQ(image.size(), c.expectedImage);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

const QSize none(-1, -1);
const QSize null;

INSTANTIATE_TEST_SUITE_P(
    Ids, SnapshotImageProviderTest,
    ::testing::Values(ProviderCase{"7/abc/tile", none, QSize(100, 75), QSize(100, 75)},
                      ProviderCase{"7/abc/tile", QSize(300, 100), QSize(133, 100), QSize(300, 100)},
                      // One side asked: the other follows the picture's aspect.
                      ProviderCase{"7/abc/tile", QSize(200, -1), QSize(200, 150), QSize(200, 150)},
                      ProviderCase{"abc/image", none, QSize(400, 300), QSize(400, 300)},
                      ProviderCase{"x/abc/image", none, QSize(400, 300), QSize(400, 300)},
                      ProviderCase{"y/abc/image", none, QSize(400, 300), QSize(400, 300)},
                      ProviderCase{"7/abc/image", QSize(40, 40), QSize(400, 300), QSize(40, 40)},
                      ProviderCase{"7/abc/Tile", none, QSize(400, 300), QSize(400, 300)},
                      ProviderCase{"7/abc/Tile", QSize(200, 50), QSize(400, 300), QSize(200, 50)},
                      ProviderCase{"abc", none, null, null}, ProviderCase{"", none, null, null},
                      ProviderCase{"7/nothere/tile", none, null, null},
                      ProviderCase{"7/bare/tile", none, null, null},
                      ProviderCase{"7/bare/image", QSize(10, 10), null, null}));

TEST(SnapshotImageProviderViewTest, ImagesShowTheZoomedViewAndTilesTheWholePicture)
{
    // Left half red, right half blue; zoom 2 about the picture's centre
    // shows the middle half, which puts the border in the middle again.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            image.setPixelColor(x, y, Qt::blue);
    Snapshot snapshot(QStringLiteral("zoomed"), new Picture(image));
    snapshot.picture()->editProperties()->setZoomCentre(2, QPointF(0.375, 0.5));
    SnapshotImageProvider provider;
    QSize size;
    const QImage shown = provider.requestImage(QStringLiteral("1/zoomed/image"), &size, QSize(-1, -1));
    ASSERT_EQ(shown.size(), QSize(400, 300));
    EXPECT_EQ(size, QSize(400, 300));
    // The view spans picture columns 50 to 250: the border lands at 300.
    EXPECT_EQ(shown.pixelColor(290, 150), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(310, 150), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    // Asked at half its size, the view is made so, the same view; its size
    // is still told as the picture's.
    const QImage half = provider.requestImage(QStringLiteral("1/zoomed/image"), &size, QSize(200, 150));
    ASSERT_EQ(half.size(), QSize(200, 150));
    EXPECT_EQ(size, QSize(400, 300));
    EXPECT_EQ(half.pixelColor(140, 75), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(160, 75), QColor(Qt::blue));
    EXPECT_EQ(half.pixelColor(3, 3), QColor(Qt::red));
    const QImage tile = provider.requestImage(QStringLiteral("1/zoomed/tile"), nullptr, QSize(-1, -1));
    ASSERT_EQ(tile.size(), QSize(100, 75));
    EXPECT_EQ(tile.pixelColor(45, 30), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(55, 30), QColor(Qt::blue));
}

TEST(SnapshotImageProviderTypeTest, LoadsSynchronouslyAsImages)
{
    SnapshotImageProvider provider;
    EXPECT_EQ(provider.imageType(), QQmlImageProviderBase::Image);
    EXPECT_FALSE(provider.flags() & QQmlImageProviderBase::ForceAsynchronousImageLoading);
    EXPECT_TRUE(provider.requestImage(QStringLiteral("7/abc/tile"), nullptr, QSize(-1, -1)).isNull());
}

// The tiles of a flight's many large pictures, read from their files as an
// opened flight reads them: showing every tile decodes none of the pictures
// whole and keeps none of them, so the tiles cost what they show.
TEST(SnapshotImageProviderMemoryTest, TilesOfLargePicturesCostWhatTheyShow)
{
    constexpr int Side = 2400;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("large.png"));
    {
        QImage large(Side, Side, QImage::Format_RGB32);
        large.fill(Qt::blue);
        QPainter(&large).fillRect(0, 0, Side / 2, Side, Qt::red);
        ASSERT_TRUE(large.save(file, "png"));
    }
    std::vector<std::unique_ptr<Snapshot>> snapshots;
    for (int i = 0; i < 24; ++i) {
        auto* picture = new Picture;
        ASSERT_TRUE(picture->setImageFile(file));
        snapshots.push_back(std::make_unique<Snapshot>(QStringLiteral("large-%1").arg(i), picture));
    }

    const bool peakKnown = veldratest::resetPeakMemory();
    const qint64 before = veldratest::processMemory(0, "VmRSS:");
    SnapshotImageProvider provider;
    // Held, as the views hold what they show.
    std::vector<QImage> tiles;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        QSize size;
        tiles.push_back(provider.requestImage(QStringLiteral("1/large-%1/tile").arg(i), &size, QSize(-1, -1)));
        ASSERT_EQ(tiles.back().size(), QSize(100, 100));
        EXPECT_EQ(size, QSize(100, 100));
        EXPECT_EQ(tiles.back().pixelColor(25, 50), QColor(Qt::red));
        EXPECT_EQ(tiles.back().pixelColor(75, 50), QColor(Qt::blue));
    }
    const qint64 peak = veldratest::processMemory(0, peakKnown ? "VmHWM:" : "VmRSS:");
    const qint64 whole = qint64(Side) * Side * 4;
    std::cout << "24 tiles of " << Side << " x " << Side << " pictures: memory +" << (peak - before) / 1048576.0
              << " MiB (one picture whole: " << whole / 1048576.0 << " MiB)" << std::endl;
    // Two pictures' worth at most, whatever the number of tiles.
    if (!veldratest::underAddressSanitizer) {
        EXPECT_LT(peak - before, 2 * whole);
    }
}

} // namespace
