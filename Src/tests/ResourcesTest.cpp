// The program's resources and its small AppLoading object.
#include "lumerisdesk/AppLoading.h"

#include <QFile>
#include <QFontDatabase>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Loads three of the weights and checks that each reports the plain family name first, so one
// family name reaches them all; a face listing a name such as "Montserrat Black" first would fail.
TEST(LumerisdeskResources, MontserratFacesYieldTheFamily)
{
    for (const char* face : {":/fonts/Montserrat-Regular.ttf", ":/fonts/Montserrat-Bold.ttf",
                             ":/fonts/Montserrat-Black.ttf"}) {
        SCOPED_TRACE(face);
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
        // addApplicationFont answers -1 when it cannot load the font, so the test stops before
        // using that id.
        ASSERT_GE(id, 0);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // first() below needs a non-empty list.
        ASSERT_FALSE(families.isEmpty());
        EXPECT_EQ(families.first().toStdString(), "Montserrat");
    }
}

TEST(LumerisdeskResources, EveryResourceIsThere)
{
    QStringList paths;
    for (const char* weight : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold", "ExtraBold",
                               "Black"}) {
        const QString name = QString::fromLatin1(weight);
        // The upright name follows the weight, but Regular's italic drops it: Bold gives
        // Montserrat-BoldItalic.ttf, Regular gives Montserrat-Italic.ttf. Nine weights make 18
        // paths.
        paths << QStringLiteral(":/fonts/Montserrat-%1.ttf").arg(name)
              << (name == QLatin1String("Regular") ? QStringLiteral(":/fonts/Montserrat-Italic.ttf")
                                                   : QStringLiteral(":/fonts/Montserrat-%1Italic.ttf").arg(name));
    }
    paths << ":/fonts/Montserrat-OFL.txt"
          << ":/view/splash.qml"
          << ":/view/main-view.qml"
          << ":/view/application-view.qml"
          << ":/view/ProgressInformations.qml"
          << ":/images/splash.png"
          << ":/images/korvtitle.png"
          << ":/images/lumtitle.png"
          << ":/license.rtf"
          << ":/eula.rtf"
          << ":/qtquickcontrols2.conf";
    // EXPECT rather than ASSERT, so one run reports every missing path.
    for (const QString& path : paths)
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    QFile controls(QStringLiteral(":/qtquickcontrols2.conf"));
    // A file that failed to open would also read as empty, so the open must be asserted before the
    // emptiness check means anything.
    ASSERT_TRUE(controls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(controls.readAll().isEmpty());
    QFile licence(QStringLiteral(":/fonts/Montserrat-OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("SIL OPEN FONT LICENSE"));
}

TEST(LumerisdeskResources, AppLoadingSignalsOnlyChanges)
{
    AppLoading loading;
    QSignalSpy changed(&loading, &AppLoading::loadedChanged);
    EXPECT_FALSE(loading.property("loaded").toBool());
    loading.setProperty("loaded", false);
    EXPECT_EQ(changed.count(), 0);
    loading.setProperty("loaded", true);
    // The spy's count is cumulative: it stays 0 after false is set over false, becomes 1 here, and
    // must still be 1 after the repeated true.
    EXPECT_EQ(changed.count(), 1);
    loading.setProperty("loaded", true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(loading.property("loaded").toBool());
}

} // namespace
