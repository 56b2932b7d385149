/*
 * Exercises the palette choice on a local manager, the contrast of both palettes, and the shared
 * instance's return after deletion.
 */
#include <colorsmodel/PalettesManager.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

using korv::PalettesManager;

TEST(PalettesManager, StartsDarkAndSignalsOnlyRealChanges)
{
    PalettesManager manager;
    EXPECT_TRUE(manager.isDark());
    QSignalSpy dark(&manager, &PalettesManager::darkChanged);
    QSignalSpy current(&manager, &PalettesManager::currentChanged);
    // Dark is already the starting choice, so repeating it must not notify.
    manager.setDark(true);
    EXPECT_EQ(dark.count(), 0);
    manager.setDark(false);
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(dark.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(manager.current(), PalettesManager::light());
}

TEST(PalettesManager, DarkAndLightPalettesDiffer)
{
    const QPalette dark = PalettesManager::dark();
    const QPalette light = PalettesManager::light();
    EXPECT_NE(dark.color(QPalette::Window), light.color(QPalette::Window));
    // In the dark palette the window has a lightness of about 32 and its text about 233; the light
    // palette reverses that order.
    EXPECT_LT(dark.color(QPalette::Window).lightness(), dark.color(QPalette::WindowText).lightness());
    EXPECT_GT(light.color(QPalette::Window).lightness(), light.color(QPalette::WindowText).lightness());
}

TEST(PalettesManager, InstanceIsRecreatedAfterDeletion)
{
    delete PalettesManager::get();
    // Deletion nulls the static QPointer, so get() builds another manager.
    EXPECT_NE(PalettesManager::get(), nullptr);
    EXPECT_TRUE(PalettesManager::get()->isDark());
}
