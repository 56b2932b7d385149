// The module's pictures shown as they are (not tinted with the text colour)
// stand out from the window in both the dark and the light palettes.

#include <colorsmodel/PalettesManager.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

/// The share of the picture's opaque pixels whose lightness is at least 100
/// (of 255) away from the background's.
double shareStandingOut(const QImage& picture, const QColor& background)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int standing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++opaque;
            if (std::abs(pixel.lightness() - background.lightness()) >= 100)
                ++standing;
        }
    }
    return opaque == 0 ? 0.0 : double(standing) / opaque;
}

} // namespace

TEST(LumerisPictures, ConnectionTipsStandOutInBothPalettes)
{
    const char* const tips[] = {"droneon", "droneled", "usb3", "sd"};
    const struct
    {
        const char* name;
        QPalette palette;
    } palettes[] = {{"dark", korv::PalettesManager::dark()}, {"light", korv::PalettesManager::light()}};
    for (const char* tip : tips) {
        const QImage picture(QStringLiteral(":/icons/%1.png").arg(QLatin1String(tip)));
        ASSERT_FALSE(picture.isNull()) << tip;
        for (const auto& palette : palettes) {
            const QColor window = palette.palette.color(QPalette::Active, QPalette::Window);
            EXPECT_GE(shareStandingOut(picture, window), 0.15) << tip << " on the " << palette.name << " window";
        }
    }
}
