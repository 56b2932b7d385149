// The program's whole body run in-process: start-up order, windows,
// shut-down, the exception road, the settings file and the command line.
#include "ProgramRun.h"

#include <core/CoreSettings.h>
#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <lumerismodel/GraphicsSettings.h>
#include <missionfixtures/FlightGenerator.h>
#include <settings/SettingsRegister.h>

#include <QDirIterator>
#include <QSettings>
#include <QVariant>

#include <stdexcept>

using desktest::LumerisdeskRun;
using desktest::spinUntil;
using desktest::windowNamed;

namespace {

bool mainWindowShown()
{
    QWindow* main = windowNamed(QStringLiteral("mainWindow"));
    return main && main->isVisible();
}

TEST_F(LumerisdeskRun, StartsInOrderShowsTheWindowsAndShutsDownInOrder)
{
    bool splashShownWhenLoaded = false;
    bool splashHidden = false;
    int hideInterval = 0;
    Qt::WindowStates mainState;
    QSize minimum;
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        QWindow* splash = windowNamed(QStringLiteral("splash"));
        EXPECT_NE(splash, nullptr);
        if (!splash)
            return 2;
        splashShownWhenLoaded = splash->property("loaded").toBool() && splash->isVisible();
        if (QObject* timer = splash->findChild<QObject*>(QStringLiteral("hideTimer")))
            hideInterval = timer->property("interval").toInt();
        splashHidden = spinUntil([splash] { return !splash->isVisible(); });
        QWindow* main = windowNamed(QStringLiteral("mainWindow"));
        mainState = main->windowStates();
        minimum = main->minimumSize();
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(splashShownWhenLoaded);
    EXPECT_EQ(hideInterval, 500);
    EXPECT_TRUE(splashHidden);
    EXPECT_TRUE(mainState.testFlag(Qt::WindowMaximized));
    EXPECT_EQ(minimum, QSize(1000, 600));

    const QStringList lines = logLines();
    const int running = expectInOrder(lines, desktest::startLines());
    expectInOrder(lines, desktest::shutdownLines(), running);
    EXPECT_EQ(findLine(lines, QStringLiteral("EXCEPTION:")), -1);
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

TEST_F(LumerisdeskRun, AnEscapedExceptionShutsDownInOrderWithCodeOne)
{
    const int code = run({}, [](QApplication&) -> int {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        throw std::runtime_error("the drone caught fire");
    });
    EXPECT_EQ(code, 1);
    const QStringList lines = logLines();
    const int exception = findLine(lines, QStringLiteral("EXCEPTION: the drone caught fire"));
    ASSERT_GE(exception, 0) << qPrintable(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(lines.at(exception).contains(QLatin1String("critical")));
    EXPECT_GT(exception, findLine(lines, QStringLiteral("Running...")));
    expectInOrder(lines, desktest::shutdownLines(), exception);
}

struct SettingsEdit
{
    const char* name;
    const char* key;
    std::function<void(korv::CoreSettings&, korv::GraphicsSettings&)> edit;
    QVariant expected;
};

TEST_F(LumerisdeskRun, EveryEditWritesTheSettingsFileAtOnce)
{
    const QString importFolder = homePath(QStringLiteral("elsewhere"));
    const std::vector<SettingsEdit> edits{
        {"import folder", "core/importfolder",
         [&](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setImportFolder(importFolder); },
         importFolder},
        {"measurement system", "core/measurementsystem",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) {
             core.setMeasurementSystem(korv::MeasurementSystem::Imperial);
         },
         QStringLiteral("Imperial")},
        {"radiation unit", "core/radiationUnit",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setRadiationUnit(korv::CoreSettings::Rem); },
         1},
        {"analytics", "core/analytics",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setAnalytics(false); }, false},
        {"opt-in", "core/optInAccepted",
         [](korv::CoreSettings& core, korv::GraphicsSettings&) { core.setOptInAccepted(true); }, true},
        {"dark palette", "graphics/dark",
         [](korv::CoreSettings&, korv::GraphicsSettings& graphics) { graphics.setUseDarkPalette(false); }, false},
    };
    const int code = run({}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        korv::CoreSettings* core = nullptr;
        korv::GraphicsSettings* graphics = nullptr;
        for (korv::SettingBase* setting : korv::SettingsRegister::get()->settings()) {
            if (auto* found = qobject_cast<korv::CoreSettings*>(setting))
                core = found;
            if (auto* found = qobject_cast<korv::GraphicsSettings*>(setting))
                graphics = found;
        }
        EXPECT_TRUE(core && graphics);
        if (!core || !graphics)
            return 2;
        EXPECT_EQ(korv::SettingsRegister::get()->filePath(), settingsFile());
        for (const SettingsEdit& edit : edits) {
            SCOPED_TRACE(edit.name);
            edit.edit(*core, *graphics);
            // Read back from the file at once, before the program saves at the end.
            const QSettings file(settingsFile(), QSettings::IniFormat);
            EXPECT_EQ(file.value(QLatin1String(edit.key)).toString().toStdString(), edit.expected.toString().toStdString());
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

/// Writes one flight with its file under the test's home; answers the file.
QString writeFlightFile(const QString& folder)
{
    QDir root(folder);
    root.mkpath(QStringLiteral("."));
    if (korv::missionfixtures::generateFlights(root, 1, nullptr) != 1)
        return {};
    QDirIterator files(folder, {QStringLiteral("*.ekvo")}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

TEST_F(LumerisdeskRun, OpensTheFlightFileGivenOnTheCommandLineAfterLoadingFlights)
{
    const QString flightFile = writeFlightFile(homePath(QStringLiteral("flights")));
    ASSERT_FALSE(flightFile.isEmpty());
    int opened = 0;
    const int code = run({flightFile, homePath(QStringLiteral("second.ekvo"))}, [&](QApplication&) {
        EXPECT_TRUE(spinUntil([&] {
            korv::IVeldra* veldra = korv::VeldraProvider::get();
            opened = veldra ? veldra->flightManager()->openFlights().size() : 0;
            return opened == 1;
        }));
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(opened, 1);
    const QStringList lines = logLines();
    const int trying =
        expectInOrder(lines, {QStringLiteral("- Load flights"), QStringLiteral("Trying to open file:")});
    ASSERT_GE(trying, 0);
    EXPECT_TRUE(lines.at(trying).contains(flightFile));
    EXPECT_GE(findLine(lines, QStringLiteral("- Found"), trying), trying + 1);
    EXPECT_EQ(findLine(lines, QStringLiteral("second.ekvo")), -1) << "only the first positional argument counts";
    EXPECT_EQ(findLine(lines, QStringLiteral("ERR: File not found")), -1);
}

TEST_F(LumerisdeskRun, AMissingFlightFileIsOnlyLogged)
{
    const QString missing = homePath(QStringLiteral("nowhere/flight.ekvo"));
    const int code = run({missing}, [](QApplication&) {
        EXPECT_TRUE(spinUntil(mainWindowShown));
        return 0;
    });
    EXPECT_EQ(code, 0);
    const QStringList lines = logLines();
    const int notFound = findLine(lines, QStringLiteral("ERR: File not found"));
    ASSERT_GE(notFound, 0);
    EXPECT_TRUE(lines.at(notFound).contains(missing));
    EXPECT_EQ(findLine(lines, QStringLiteral("- Found")), -1);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
