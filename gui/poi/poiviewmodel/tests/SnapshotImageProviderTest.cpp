#include "PoiFixture.h"

#include <poiviewmodel/SnapshotImageProvider.h>
#include <poiviewmodel/SnapshotModel.h>

#include <mission/ISnapshot.h>
#include <mission/PictureProperties.h>
#include <missionfixtures/FlightGenerator.h>

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <veldratest/ProcessMemory.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <vector>

using namespace korv;
using poitest::Answer;
using poitest::ask;

namespace {

struct ProviderCase
{
    const char* id;
    QSize requested;
    QSize expectedImage; // invalid for no image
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
    const Answer answer = ask(provider, QString::fromUtf8(c.id), c.requested);
    ASSERT_TRUE(answer.finished);
    if (!c.expectedImage.isValid()) {
        EXPECT_TRUE(answer.image.isNull());
        EXPECT_FALSE(answer.error.isEmpty());
        return;
    }
    EXPECT_EQ(answer.error, QString());
    EXPECT_EQ(answer.image.size(), c.expectedImage);
    EXPECT_EQ(answer.image.pixelColor(answer.image.width() / 2, answer.image.height() / 2), QColor(Qt::red));
}

const QSize none(-1, -1);
const QSize null;

INSTANTIATE_TEST_SUITE_P(
    Ids, SnapshotImageProviderTest,
    ::testing::Values(ProviderCase{"7/abc/tile", none, QSize(100, 75)},
                      // Fitted to 133 × 100, then stretched to the size asked.
                      ProviderCase{"7/abc/tile", QSize(300, 100), QSize(300, 100)},
                      // One side asked: the other follows the picture's aspect.
                      ProviderCase{"7/abc/tile", QSize(200, -1), QSize(200, 150)},
                      ProviderCase{"abc/image", none, QSize(400, 300)},
                      ProviderCase{"x/abc/image", none, QSize(400, 300)},
                      ProviderCase{"y/abc/image", none, QSize(400, 300)},
                      ProviderCase{"7/abc/image", QSize(40, 40), QSize(40, 40)},
                      ProviderCase{"7/abc/Tile", none, QSize(400, 300)},
                      ProviderCase{"7/abc/Tile", QSize(200, 50), QSize(200, 50)},
                      ProviderCase{"abc", none, null}, ProviderCase{"", none, null},
                      ProviderCase{"7/nothere/tile", none, null},
                      ProviderCase{"7/bare/tile", none, null},
                      ProviderCase{"7/bare/image", QSize(10, 10), null}));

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
    const QImage shown = ask(provider, QStringLiteral("1/zoomed/image"), QSize(-1, -1)).image;
    ASSERT_EQ(shown.size(), QSize(400, 300));
    // The view spans picture columns 50 to 250: the border lands at 300.
    EXPECT_EQ(shown.pixelColor(290, 150), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(310, 150), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
    // Asked at half its size, the view is made so, the same view.
    const QImage half = ask(provider, QStringLiteral("1/zoomed/image"), QSize(200, 150)).image;
    ASSERT_EQ(half.size(), QSize(200, 150));
    EXPECT_EQ(half.pixelColor(140, 75), QColor(Qt::red));
    EXPECT_EQ(half.pixelColor(160, 75), QColor(Qt::blue));
    EXPECT_EQ(half.pixelColor(3, 3), QColor(Qt::red));
    const QImage tile = ask(provider, QStringLiteral("1/zoomed/tile"), QSize(-1, -1)).image;
    ASSERT_EQ(tile.size(), QSize(100, 75));
    EXPECT_EQ(tile.pixelColor(45, 30), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(55, 30), QColor(Qt::blue));
}

// The provider answers later, never in the call: the window's thread (or Qt's
// pixmap reader, which calls it) never decodes a picture. It may be asked
// from any thread; a request cancelled before its picture is made makes
// nothing.
TEST(SnapshotImageProviderTypeTest, AnswersAsynchronouslyFromAnyThread)
{
    SnapshotImageProvider provider;
    EXPECT_EQ(provider.imageType(), QQmlImageProviderBase::ImageResponse);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    const Snapshot snapshot(QStringLiteral("async"), new Picture(image));

    const std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(QStringLiteral("7/async/tile"), QSize(-1, -1)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    EXPECT_EQ(finished.count(), 0) << "answered in the call";
    ASSERT_TRUE(finished.wait(30000));
    const std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->image().size(), QSize(100, 75));

    // Asked on another thread, as Qt's pixmap reader asks, while this one
    // turns its events.
    Answer fromThread;
    std::atomic_bool answered{false};
    QThread reader;
    QObject asker;
    asker.moveToThread(&reader);
    reader.start();
    QMetaObject::invokeMethod(&asker, [&] {
        fromThread = ask(provider, QStringLiteral("8/async/tile"), QSize(-1, -1));
        answered = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered.load(); }, 30000));
    reader.quit();
    reader.wait();
    EXPECT_TRUE(fromThread.finished);
    EXPECT_EQ(fromThread.image.size(), QSize(100, 75));

    PictureCache::get().clear();
    const std::unique_ptr<QQuickImageResponse> cancelled(
        provider.requestImageResponse(QStringLiteral("9/async/image"), QSize(-1, -1)));
    QSignalSpy cancelledFinished(cancelled.get(), &QQuickImageResponse::finished);
    cancelled->cancel();
    ASSERT_TRUE(cancelledFinished.wait(30000));
    const std::unique_ptr<QQuickTextureFactory> nothing(cancelled->textureFactory());
    EXPECT_FALSE(nothing);
    EXPECT_EQ(PictureCache::get().bytes(), 0);
}

// Tiles and images show the picture in its contrast and brightness as set;
// the picture's own image keeps its colours.
TEST(SnapshotImageProviderColourTest, PicturesShowTheirColoursAsSet)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    Snapshot snapshot(QStringLiteral("coloured"), new Picture(image));
    snapshot.picture()->editProperties()->setBrightness(-40);
    SnapshotImageProvider provider;
    for (const char* id : {"1/coloured/tile", "1/coloured/image"}) {
        SCOPED_TRACE(id);
        const QImage shown = ask(provider, QString::fromLatin1(id), QSize(-1, -1)).image;
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(160, 60, 10));
    }
    EXPECT_EQ(snapshot.picture()->resultingImage().pixelColor(200, 150), QColor(200, 100, 50));
}

// A picture whose header declares more than the reader decodes is never
// decoded: the provider says why, at once.
TEST(SnapshotImageProviderRefusalTest, APictureTooLargeIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(missionfixtures::writePngHeaderOnly(file, QSize(60000, 60000)));
    auto* picture = new Picture;
    ASSERT_TRUE(picture->setImageFile(file));
    const Snapshot snapshot(QStringLiteral("huge"), picture);
    SnapshotImageProvider provider;
    const Answer answer = ask(provider, QStringLiteral("1/huge/tile"), QSize(-1, -1));
    EXPECT_TRUE(answer.image.isNull());
    EXPECT_EQ(answer.error, QStringLiteral("Too large to show: 60000 × 60000 pixels"));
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
        tiles.push_back(ask(provider, QStringLiteral("1/large-%1/tile").arg(i), QSize(-1, -1)).image);
        ASSERT_EQ(tiles.back().size(), QSize(100, 100));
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
