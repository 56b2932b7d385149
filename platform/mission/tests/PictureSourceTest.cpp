// Pictures read from their files are decoded when shown and kept only by the
// picture cache, bounded in bytes; views get them at the size they show.

#include "FlightFixture.h"

#include <mission/IPicture.h>
#include <mission/PictureSource.h>

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>

#include <memory>
#include <vector>

using namespace korv;
using korv::missiontest::pngHeaderOnly;

namespace {

/// Sets the cache's capacity for a test and empties it before and after.
class CacheCapacity
{
public:
    explicit CacheCapacity(qint64 bytes) : m_was(PictureCache::get().capacity())
    {
        PictureCache::get().clear();
        PictureCache::get().setCapacity(bytes);
    }
    ~CacheCapacity()
    {
        PictureCache::get().setCapacity(m_was);
        PictureCache::get().clear();
    }

private:
    qint64 m_was;
};

class PictureSourceTest : public ::testing::Test
{
protected:
    /// A picture file of that size in one colour, its left quarter black.
    QString pictureFile(const char* name, const QSize& size, const QColor& colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width() / 4; ++x)
                image.setPixelColor(x, y, Qt::black);
        }
        const QString path = m_dir.filePath(QLatin1String(name));
        EXPECT_TRUE(image.save(path, "png"));
        return path;
    }

    std::unique_ptr<Picture> pictureOf(const QString& file)
    {
        auto picture = std::make_unique<Picture>();
        EXPECT_TRUE(picture->setImageFile(file));
        return picture;
    }

    QTemporaryDir m_dir;
};

TEST_F(PictureSourceTest, WholePicturesAreKeptWithinTheCapacityLeastRecentlyUsedFirst)
{
    const QSize size(600, 400);
    const qint64 whole = qint64(size.width()) * size.height() * 4;
    const CacheCapacity capacity(3 * whole);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    std::vector<std::unique_ptr<Picture>> pictures;
    for (int i = 0; i < colours.size(); ++i)
        pictures.push_back(pictureOf(pictureFile(qPrintable(QStringLiteral("p%1.png").arg(i)), size, colours[i])));

    for (int i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage image = pictures[i]->resultingImage();
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.pixelColor(500, 200), colours[i]);
        EXPECT_EQ(PictureCache::get().bytes(), qMin<qint64>(i + 1, 3) * whole);
    }
    // The first went long ago: read again, the same; the last three stay.
    EXPECT_EQ(pictures[0]->resultingImage().pixelColor(500, 200), colours[0]);
    EXPECT_EQ(PictureCache::get().bytes(), 3 * whole);

    // What the cache kept of a picture goes with the picture.
    pictures.clear();
    EXPECT_EQ(PictureCache::get().bytes(), 0);
}

TEST_F(PictureSourceTest, APictureLargerThanTheCapacityIsDecodedButNotKept)
{
    const CacheCapacity capacity(1000);
    const auto picture = pictureOf(pictureFile("large.png", QSize(64, 64), Qt::red));
    EXPECT_EQ(picture->resultingImage().size(), QSize(64, 64));
    EXPECT_EQ(picture->resultingImage().pixelColor(40, 10), QColor(Qt::red));
    EXPECT_EQ(PictureCache::get().bytes(), 0);
}

struct ScaledCase
{
    const char* name;
    QSize bound;
    QSize expected;
    /// Kept among the small previews (all of a side up to `PreviewSide`
    /// scaled from one) rather than as a picture of its own size.
    bool fromPreview;
};

class PictureSourceScaledTest : public PictureSourceTest, public ::testing::WithParamInterface<ScaledCase>
{
};

// A view gets the picture at its size, aspect ratio kept, without the whole
// picture being decoded or kept; files and images held in memory alike.
TEST_P(PictureSourceScaledTest, ViewsGetThePictureAtTheirSize)
{
    const CacheCapacity capacity(PictureCache::DefaultCapacity);
    const QSize size(1200, 800);
    const ScaledCase c = GetParam();
    const auto fromFile = pictureOf(pictureFile("scaled.png", size, Qt::blue));
    QImage held(size, QImage::Format_RGB32);
    held.fill(Qt::blue);
    const Picture inMemory(held);
    for (const Picture* picture : std::initializer_list<const Picture*>{fromFile.get(), &inMemory}) {
        SCOPED_TRACE(picture == &inMemory ? "held in memory" : "from its file");
        PictureCache::get().clear();
        const QImage image = picture->scaledImage(c.bound);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_EQ(image.size(), c.expected);
        EXPECT_EQ(image.pixelColor(image.width() * 3 / 4, image.height() / 2), QColor(Qt::blue));
        if (picture == fromFile.get() && c.expected != size) {
            const QSize preview = size.scaled(PictureCache::PreviewSide, PictureCache::PreviewSide, Qt::KeepAspectRatio);
            const QSize kept = c.fromPreview ? preview : c.expected;
            EXPECT_EQ(PictureCache::get().bytes(), qint64(kept.width()) * kept.height() * 4)
                << "nothing but what the view shows is decoded";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PictureSourceScaledTest,
    ::testing::Values(ScaledCase{"Tile", QSize(100, 100), QSize(100, 66), true},
                      ScaledCase{"WidthOnly", QSize(150, 0), QSize(150, 100), true},
                      ScaledCase{"HeightOnly", QSize(-1, 60), QSize(90, 60), true},
                      ScaledCase{"Preview", QSize(256, 256), QSize(256, 170), true},
                      ScaledCase{"Shown", QSize(900, 900), QSize(900, 600), false},
                      ScaledCase{"Enlarged", QSize(2400, 0), QSize(2400, 1600), false},
                      ScaledCase{"Unbounded", QSize(0, 0), QSize(1200, 800), false},
                      ScaledCase{"NothingFits", QSize(1, 0), QSize(), false}),
    [](const ::testing::TestParamInfo<ScaledCase>& info) { return std::string(info.param.name); });

// A header may promise far more pixels than the file holds: such a picture is
// never decoded, whole or scaled, and the warning names the file.
TEST_F(PictureSourceTest, APictureBeyondTheReadersLimitIsNeverDecoded)
{
    const QString path = m_dir.filePath(QStringLiteral("bomb.png"));
    ASSERT_TRUE(pngHeaderOnly(path, QSize(40000, 40000)));
    const auto picture = pictureOf(path);
    EXPECT_EQ(picture->properties()->imageSize(), QSize(40000, 40000));
    EXPECT_TRUE(picture->isLoaded());
    const veldratest::LogCapture log;
    EXPECT_TRUE(picture->scaledImage(QSize(100, 100)).isNull());
    EXPECT_TRUE(picture->resultingImage().isNull());
    const QList<veldratest::LogCapture::Entry> warnings = log.find(QtWarningMsg, QStringLiteral("Picture not read:"));
    ASSERT_EQ(warnings.size(), 2);
    for (const veldratest::LogCapture::Entry& warning : warnings) {
        EXPECT_TRUE(warning.text.contains(path)) << warning.text.toStdString();
        EXPECT_TRUE(warning.text.contains(QStringLiteral("40000 x 40000 pixels, more than")))
            << warning.text.toStdString();
    }
    EXPECT_EQ(PictureSource::decodedBytes(QSize(40000, 40000)), 0);
    EXPECT_EQ(PictureSource::decodedBytes(QSize(5600, 5600)), qint64(5600) * 5600 * 4);
}

} // namespace
