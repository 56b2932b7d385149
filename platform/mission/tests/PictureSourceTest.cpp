// Pictures read from their files are decoded when shown and kept only by the
// picture cache, bounded in bytes; views get them at the size they show.

#include "FlightFixture.h"

#include <mission/IPicture.h>
#include <mission/PictureSource.h>

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <veldratest/LogCapture.h>
#include <veldratest/ProcessMemory.h>

#include <algorithm>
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
    // Why it is not shown, for the views to say.
    EXPECT_EQ(picture->source().refusal(), QStringLiteral("Too large to show: 40000 × 40000 pixels"));
    EXPECT_EQ(pictureOf(pictureFile("fine.png", QSize(40, 30), Qt::red))->source().refusal(), QString());
}

// An export reads each picture once: what it decodes is not kept, so that
// going through every picture pushes nothing out of the cache.
TEST_F(PictureSourceTest, APictureReadForOneUseIsNotKept)
{
    const CacheCapacity capacity(PictureCache::DefaultCapacity);
    const auto picture = pictureOf(pictureFile("once.png", QSize(300, 200), Qt::green));
    const QImage once = picture->source().read();
    ASSERT_EQ(once.size(), QSize(300, 200));
    EXPECT_EQ(once.pixelColor(200, 100), QColor(Qt::green));
    EXPECT_EQ(PictureCache::get().bytes(), 0);
    // What the views keep is used.
    picture->resultingImage();
    EXPECT_EQ(picture->source().read().cacheKey(), picture->resultingImage().cacheKey());
}

// A program that ends while taken pictures are still being written ends
// cleanly: the writing stops with the application (the picture being
// written is finished), never running on into the program's exit, where the
// image writer's plug-ins are gone.
TEST(TakenPicturesAtExit, NothingIsWrittenOnceTheApplicationIsGone)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TAKEN_PICTURES_AT_EXIT), QStringList());
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
    const QString said = QString::fromLocal8Bit(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("went: (\\d+), 3 s later: (\\d+)")).match(said);
    ASSERT_TRUE(counts.hasMatch()) << said.toStdString();
    EXPECT_EQ(counts.captured(2).toInt(), counts.captured(1).toInt()) << "pictures were written after the application went";
}

// Pictures taken from the video (given to a picture as images) are written,
// off the window's thread, to files of the program's own and read back from
// there: however many there are, they hold no memory once written, each
// reads back as it was, no file of the user's names them, and each file
// goes with the last copy of its picture. Small ones stay held.
TEST_F(PictureSourceTest, TakenPicturesLiveInPrivateFilesNotInMemory)
{
    const CacheCapacity capacity(PictureCache::DefaultCapacity);
    const QSize size(1600, 1200);
    const qint64 bytes = PictureSource::decodedBytes(size);
    constexpr int Count = 16;
    const qint64 before = veldratest::heapInUse();
    std::vector<std::unique_ptr<Picture>> pictures;
    QList<QColor> colours;
    for (int i = 0; i < Count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        colours.append(QColor(QColor::fromHsv(i * 20, 255, 200).rgb()));
        image.fill(colours.last());
        image.setPixelColor(3, 2, Qt::black);
        pictures.push_back(std::make_unique<Picture>());
        pictures.back()->setImage(image);
    }
    const auto allWritten = [&pictures] {
        return std::none_of(pictures.begin(), pictures.end(),
                            [](const std::unique_ptr<Picture>& p) { return p->source().isHeld(); });
    };
    ASSERT_TRUE(QTest::qWaitFor(allWritten, 60000)) << "taken pictures stay in memory";
    if (before >= 0) {
        const qint64 held = veldratest::heapInUse() - before;
        EXPECT_LT(held, bytes) << Count << " taken pictures hold " << held / 1048576.0 << " MiB";
    }
    const QString folder = PictureSource::takenFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), Count);
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pictures[i]->imageFile().isEmpty());
        const QImage image = pictures[i]->resultingImage();
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.pixelColor(800, 600), colours[i]);
        EXPECT_EQ(image.pixelColor(3, 2), QColor(Qt::black));
        EXPECT_EQ(pictures[i]->scaledImage(QSize(160, 0)).size(), QSize(160, 120));
    }
    EXPECT_LE(PictureCache::get().bytes(), PictureCache::DefaultCapacity + PictureCache::PreviewCapacity);
    // A copy shares the file; it goes with the last of them.
    auto copy = std::unique_ptr<Picture>(pictures.front()->copy(nullptr));
    pictures.clear();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(copy->resultingImage().pixelColor(800, 600), colours.first());
    copy.reset();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 0);

    // A picture no larger than a preview is held as it is.
    QImage small(PictureCache::PreviewSide, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    const Picture held(small);
    EXPECT_TRUE(held.source().isHeld());
}

} // namespace
