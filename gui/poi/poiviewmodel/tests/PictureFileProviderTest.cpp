// Picture files a flight names (thumbnails, context pictures) served to QML
// through one provider: any folder name reaches the file, only a regular
// picture file of bounded size is opened, and it is decoded at the size the
// view shows.
#include "PoiFixture.h"

#include <poiviewmodel/PictureFileProvider.h>

#include <mission/PictureSource.h>
#include <missionfixtures/FlightGenerator.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <veldratest/HostileFiles.h>

using namespace korv;
using poitest::Answer;
using poitest::ask;

namespace {

/// The provider's id of a source, as the engine takes it from the address.
QString engineId(const QString& source)
{
    return QUrl(source).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

class PictureFileProviderTest : public ::testing::Test
{
protected:
    /// A picture of 400 × 300 pixels, red with a blue right half, in a
    /// folder of that name.
    QString picture(const QString& folder, const char* format = "png")
    {
        const QDir dir(m_dir.filePath(folder));
        EXPECT_TRUE(dir.mkpath(QStringLiteral(".")));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < 300; ++y)
            for (int x = 200; x < 400; ++x)
                image.setPixelColor(x, y, Qt::blue);
        const QString path = dir.filePath(QStringLiteral("thumbnail.") + QLatin1String(format));
        EXPECT_TRUE(image.save(path, format, 100));
        return path;
    }

    QTemporaryDir m_dir;
    PictureFileProvider m_provider;
};

// Characters that mean something in an address, in folder names, reach the
// file: the path is carried whole.
TEST_F(PictureFileProviderTest, AnyFolderNameReachesItsFile)
{
    for (const QString& folder : {QStringLiteral("plain"), QStringLiteral("a#b"), QStringLiteral("what?now"),
                                  QStringLiteral("100% done"), QStringLiteral("%23%3F"), QStringLiteral("été/à côté"),
                                  QStringLiteral("a&b=c;d+e")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString path = picture(folder);
        const QString source = PictureFileProvider::source(path);
        EXPECT_TRUE(source.startsWith(QStringLiteral("image://picturefile/")));
        EXPECT_EQ(QUrl(source).host(), QStringLiteral("picturefile"));
        const Answer answer = ask(m_provider, engineId(source), QSize(-1, -1));
        ASSERT_TRUE(answer.finished);
        EXPECT_EQ(answer.error, QString());
        ASSERT_EQ(answer.image.size(), QSize(400, 300));
        EXPECT_EQ(answer.image.pixelColor(100, 150), QColor(Qt::red));
    }
    EXPECT_EQ(PictureFileProvider::source(QString()), QString());
}

struct SizeCase
{
    const char* name;
    QSize requested;
    QSize expected;
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureFileSizeTest : public PictureFileProviderTest, public ::testing::WithParamInterface<SizeCase>
{
};

// Decoded at the size shown: covering the size asked, its aspect kept, so a
// view that crops it or fits it shows it sharp; whole without a size.
TEST_P(PictureFileSizeTest, DecodedAtTheSizeShown)
{
    const SizeCase c = GetParam();
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const QString path = picture(QStringLiteral("sized"), format);
        const Answer answer = ask(m_provider, engineId(PictureFileProvider::source(path)), c.requested);
        ASSERT_EQ(answer.image.size(), c.expected);
        const QColor left = answer.image.pixelColor(c.expected.width() / 4, c.expected.height() / 2);
        EXPECT_GT(left.red(), 200);
        EXPECT_LT(left.blue(), 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureFileSizeTest,
                         ::testing::Values(SizeCase{"Whole", QSize(-1, -1), QSize(400, 300)},
                                           SizeCase{"CroppedSquare", QSize(75, 75), QSize(100, 75)},
                                           SizeCase{"Wide", QSize(240, 90), QSize(240, 180)},
                                           SizeCase{"WidthOnly", QSize(80, 0), QSize(80, 60)},
                                           SizeCase{"HeightOnly", QSize(0, 45), QSize(60, 45)}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// What stands in place of a picture and would hold or flood a reader (a
// named pipe nobody writes, a file larger than any picture), and a picture
// whose header declares more than the reader decodes: refused at once,
// saying why, never read.
TEST_F(PictureFileProviderTest, WhatIsNoPictureFileIsRefusedAtOnce)
{
    const QString pipe = m_dir.filePath(QStringLiteral("thumb-pipe.png"));
    const QString huge = m_dir.filePath(QStringLiteral("thumb-huge.png"));
    const QString bomb = m_dir.filePath(QStringLiteral("thumb-bomb.png"));
    ASSERT_TRUE(veldratest::makeHostile(pipe, veldratest::Hostile::Pipe));
    ASSERT_TRUE(veldratest::makeHostile(huge, veldratest::Hostile::Huge));
    ASSERT_TRUE(missionfixtures::writePngHeaderOnly(bomb, QSize(60000, 60000)));
    const struct
    {
        QString path;
        const char* why;
    } cases[] = {
        {pipe, "is a named pipe, not a regular file"},
        {huge, "is larger than"},
        {bomb, "Too large to show: 60000 × 60000 pixels"},
        {m_dir.filePath(QStringLiteral("missing.png")), "missing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = ask(m_provider, engineId(PictureFileProvider::source(c.path)), QSize(80, 45));
        ASSERT_TRUE(answer.finished);
        EXPECT_TRUE(answer.image.isNull());
        EXPECT_TRUE(answer.error.contains(QString::fromUtf8(c.why))) << answer.error.toStdString();
    }
}

} // namespace
