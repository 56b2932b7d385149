// One working session as a user lives it, in the program's real window: the
// drone plugged in on its private network (the namespace of the robot link's
// netns.sh: the computer's side 192.168.41.23, the drone 192.168.41.1:42424)
// is detected and connected and its logbook downloaded; a flight is imported
// from the drone's share, opened, mapped by the test back end through the
// fake "wsl", and its point cloud exported as LAS, which the npm reader copc
// reads back. Each step saves a picture of the window under build/screenshots/.
//
// The user's steps go through the screens, by mouse and keys: the login
// form, the Import tab and the import button of the flight's row, the
// Inspections tab and the flight's row, "Open" on the flight's summary, the
// MAPPING tab and the mapping panel's map button, the page's export button
// and the save dialog it opens.
#include "ProgramRun.h"
#include "WindowItems.h"

#include <core/IFlightManager.h>
#include <core/IVeldra.h>
#include <core/VeldraProvider.h>
#include <coretools/SystemInfo.h>
#include <ingest/Tarvo3StoragesManager.h>
#include <ingestfixtures/IngestFixture.h>
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FlightModelFactory.h>
#include <lumerismodel/Tarvo3FlightImporterModel.h>
#include <mappingfixtures/FlightFixture.h>
#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>
#include <mission/MapManager.h>
#include <notifications/NotificationCenter.h>
#include <robotlink/RobotUsbDetector.h>
#include <scripteddrone/FakeDrone.h>
#include <wslfakes/FakeWsl.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMetaObject>
#include <QProcess>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>

using desktest::clickItem;
using desktest::clickNamed;
using desktest::collect;
using desktest::findNamed;
using desktest::findWhere;
using desktest::flightLoader;
using desktest::LumerisdeskRun;
using desktest::rowButton;
using desktest::spinUntil;
using desktest::windowNamed;
using korv::testing::FakeWsl;
using korv::testing::FlightFixture;
using korv::testing::IngestFixture;

namespace {

const QHostAddress DroneAddress(QStringLiteral("192.168.41.1"));
const QHostAddress LocalAddress(QStringLiteral("192.168.41.23"));
constexpr int Wait = 60000;

/// The picture of a step as build/screenshots/scenario-<step>.png.
QString screenshotPath(const char* step)
{
    QDir().mkpath(QStringLiteral(VELDRA_SCREENSHOTS_DIR));
    return QDir(QStringLiteral(VELDRA_SCREENSHOTS_DIR)).filePath(QStringLiteral("scenario-%1.png").arg(QLatin1String(step)));
}

void screenshot(QQuickWindow* window, const char* step)
{
    const QString path = screenshotPath(step);
    EXPECT_TRUE(window->grabWindow().save(path)) << qPrintable(path);
}

void screenshot(QWidget* widget, const char* step)
{
    const QString path = screenshotPath(step);
    EXPECT_TRUE(widget->grab().save(path)) << qPrintable(path);
}

/// The row object (role `roleName`) of `model` whose `uuid` is this one.
QObject* rowObject(QAbstractItemModel* model, const QByteArray& roleName, const QString& uuid)
{
    if (!model)
        return nullptr;
    const int role = model->roleNames().key(roleName, -1);
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* object = model->data(model->index(row, 0), role).value<QObject*>();
        if (object && object->property("uuid").toString() == uuid)
            return object;
    }
    return nullptr;
}

bool hasNotification(const QString& title)
{
    korv::IVeldra* veldra = korv::VeldraProvider::get();
    if (!veldra)
        return false;
    for (const korv::NotificationData& data : veldra->notifications()->history()) {
        if (data.title() == title)
            return true;
    }
    return false;
}

class ScenarioRun : public LumerisdeskRun
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VELDRA_NETNS") != QLatin1String("1"))
            GTEST_SKIP() << "runs only inside the drone link's network namespace (netns.sh)";
        LumerisdeskRun::SetUp();
        ASSERT_TRUE(m_wsl.isValid());
        // A Windows with WSL 2 and the mapping back end's distribution.
        qputenv(korv::SystemInfo::windowsVersionVariable, "10.0.19045");
        qputenv("TRACKFORGE_BACKEND_ARGS", "--app-maps --step-delay 0.01 --scenario normal");
        m_wsl.setRegistered({QStringLiteral("Ubuntu")});
        QString error;
        const QString image = homePath(QStringLiteral("trackforge-1.0.3.tar"));
        ASSERT_TRUE(FakeWsl::writeBackendImage(image, &error)) << qPrintable(error);
        ASSERT_EQ(QProcess::execute(QStringLiteral("wsl"), {QStringLiteral("--import"), QStringLiteral("trackforge-1.0.3"),
                                                            homePath(QStringLiteral("distro")), image}),
                  0);

        // The drone's share as its mount point shows it, with a real second
        // of video for the flight the user maps.
        const QString share = homePath(QStringLiteral("share-%1"));
        ASSERT_TRUE(IngestFixture::makeModel3Share(share.arg(DroneAddress.toString()), &error)) << qPrintable(error);
        const QString video = QDir(share.arg(DroneAddress.toString()))
                                  .filePath(QStringLiteral("camera/DCIM/%1_001.MP4").arg(flightUid()));
        ASSERT_TRUE(FlightFixture::makeVideo(video, FlightFixture::VideoKind::LongGop, 1, 160, 90, &error))
            << qPrintable(error);
        QDir().mkpath(homePath(QStringLiteral(".config/Korvane")));
        QSettings storage(homePath(QStringLiteral(".config/Korvane/Lumeris.conf")), QSettings::NativeFormat);
        storage.setValue(korv::Tarvo3StoragesManager::s_mountPointSettingsKey, share);
        storage.sync();

        // The drone itself, answering its logbook.
        const auto scenario = dronetest::Scenario::fromJson(IngestFixture::model3Scenario(), &error);
        ASSERT_TRUE(scenario.has_value()) << qPrintable(error);
        dronetest::Scenario withIdentity = *scenario;
        kelnetqt::Vector<id::Device, 32> none;
        withIdentity.robot = id::Robot(id::RobotModel(),
                                       id::DeviceInfo(id::Device(id::Component::Robot, 0), QStringLiteral("Tarvo 3"),
                                                      QStringLiteral("3.4.2"), QStringLiteral("T3-1001"),
                                                      QStringLiteral("C")),
                                       none, QStringLiteral("Tarvo-1001"), 0x00AAFFu);
        m_scenario = withIdentity;
    }

    /// Plugs the drone in: its socket needs the program's application, so
    /// the event loop calls this first, before the detector looks.
    bool plugDrone()
    {
        m_drone = std::make_unique<dronetest::FakeDrone>(m_scenario);
        if (!m_drone->bind(DroneAddress, korv::RobotUsbDetector::DroneUdpPort)) {
            ADD_FAILURE() << qPrintable(m_drone->errorString());
            return false;
        }
        m_drone->setPeer(LocalAddress, korv::RobotUsbDetector::LocalUdpPort);
        return true;
    }

    void TearDown() override
    {
        m_drone.reset();
        qunsetenv("TRACKFORGE_BACKEND_ARGS");
        qunsetenv(korv::SystemInfo::windowsVersionVariable);
    }

    /// The logbook's flight with a thermal video, one RGB video and a camera.
    static QString flightUid() { return IngestFixture::model3Logbook().at(2).uid; }

    FakeWsl m_wsl;
    dronetest::Scenario m_scenario;
    std::unique_ptr<dronetest::FakeDrone> m_drone;
};

TEST_F(ScenarioRun, DetectImportOpenMapExport)
{
    const QString uid = flightUid();
    const QString lasFile = homePath(QStringLiteral("exports/points.las"));
    QDir().mkpath(homePath(QStringLiteral("exports")));
    bool exported = false;
    QString mappingEnd;

    const int code = run({}, [&](QApplication&) -> int {
        if (!plugDrone())
            return 2;
        // The drone goes with the program's application.
        const auto unplug = qScopeGuard([this] { m_drone.reset(); });
        // Start: the login form in the main window.
        EXPECT_TRUE(spinUntil([] {
            QWindow* main = windowNamed(QStringLiteral("mainWindow"));
            return main && main->isVisible();
        }));
        auto* window = qobject_cast<QQuickWindow*>(windowNamed(QStringLiteral("mainWindow")));
        if (!window)
            return 2;
        auto* email = qobject_cast<QQuickItem*>(findNamed(window, QStringLiteral("email")));
        EXPECT_TRUE(email);
        if (!email)
            return 2;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Once the splash is gone, the window takes the keyboard itself: no
        // window manager gives it on the test's display.
        EXPECT_TRUE(spinUntil([] {
            QWindow* splash = windowNamed(QStringLiteral("splash"));
            return !splash || !splash->isVisible();
        }));
        EXPECT_TRUE(spinUntil([window] {
            if (!window->isActive())
                window->requestActivate();
            return window->isActive();
        }, 10000));
        screenshot(window, "1-login");

        // The user types a name and presses Enter (no identity provider: a local account).
        clickItem(window, email);
        EXPECT_TRUE(spinUntil([email] { return email->hasActiveFocus(); }, 10000));
        for (const char letter : {'A', 'd', 'a'})
            QTest::keyClick(window, letter);
        EXPECT_EQ(email->property("text").toString(), QStringLiteral("Ada"));
        QTest::keyClick(window, Qt::Key_Return);
        QObject* applicationView = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (applicationView = findNamed(window, QStringLiteral("applicationView"))); }));
        if (!applicationView)
            return 2;
        auto* veldramodel = applicationView->property("veldramodel").value<QObject*>();
        EXPECT_TRUE(veldramodel);
        if (!veldramodel)
            return 2;
        screenshot(window, "2-logged-in");

        // The drone is detected, connected, and its logbook downloaded: the
        // import screen's model lists its two flights (the idle phase hidden).
        EXPECT_TRUE(spinUntil([&] { return veldramodel->property("robotsCount").toInt() == 1; }, Wait))
            << "the drone was not connected; datagrams received " << m_drone->datagramsReceived() << ", dropped "
            << m_drone->datagramsDropped() << ", sent " << m_drone->datagramsSent();
        // The user clicks the Import tab: the page makes its importer.
        if (!clickNamed(window, QStringLiteral("importTab")))
            return 2;
        QObject* importPage = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            return (importPage = findWhere(window, [](QObject* object) {
                return object->property("importerTarvo3").value<QObject*>() != nullptr;
            }));
        }, Wait)) << "the Import tab showed no import page";
        auto* importer = qobject_cast<korv::Tarvo3FlightImporterModel*>(
            importPage ? importPage->property("importerTarvo3").value<QObject*>() : nullptr);
        EXPECT_TRUE(importer);
        if (!importer)
            return 2;
        EXPECT_TRUE(spinUntil([&] { return importer->property("logbookDownloaded").toBool(); }, Wait));
        auto* toImport = importer->property("flightToImport").value<QObject*>();
        auto* importList = toImport ? toImport->property("model").value<QAbstractItemModel*>() : nullptr;
        QObject* row = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (row = rowObject(importList, "modelData", uid)); }, Wait))
            << "the flight is not offered for import";
        if (!row)
            return 2;
        EXPECT_EQ(toImport->property("count").toInt(), 2);
        screenshot(window, "3-drone-connected");

        // Import, then open the imported flight: its view appears in the window.
        // The import button of the flight's row on the list page the
        // connected drone opened.
        QQuickItem* importButton = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            return (importButton = rowButton(window, QStringLiteral("importButton"), "flightDesc", uid));
        }, Wait)) << "the flight's row shows no import button";
        if (!importButton)
            return 2;
        clickItem(window, importButton);
        EXPECT_TRUE(spinUntil([&] { return row->property("imported").toBool(); }, Wait)) << "not imported";
        // The flights list (the home screens' model) holds it; its row opens it.
        auto* flights = veldramodel->property("flights").value<QObject*>();
        auto* flightList = flights ? flights->property("flights").value<QObject*>() : nullptr;
        auto* flightRows = flightList ? flightList->property("model").value<QAbstractItemModel*>() : nullptr;
        QObject* stored = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (stored = rowObject(flightRows, "modelData", uid)); }, Wait))
            << "the imported flight is not listed";
        if (!stored)
            return 2;
        screenshot(window, "4-imported");
        // The user clicks the Inspections tab, then the flight's row (on its picture).
        if (!clickNamed(window, QStringLiteral("inspectionTab")))
            return 2;
        QQuickItem* flightRow = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            return (flightRow = rowButton(window, QStringLiteral("thumbnail"), "flightDesc", uid));
        }, Wait)) << "the inspections list shows no row for the flight";
        if (!flightRow)
            return 2;
        clickItem(window, flightRow);
        QObject* loader = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            loader = flightLoader(window, uid);
            return loader && loader->property("status").toInt() != 2; // done loading
        }, Wait)) << "the application view made no view for the opened flight";
        if (!loader)
            return 2;
        EXPECT_TRUE(spinUntil([&] {
            korv::Flight* opened = korv::VeldraProvider::get()->flightManager()->openedFlight(uid);
            return opened && opened->robot();
        }, Wait));
        // The flight view's own flight model; while the view's document does
        // not load (a screen it uses is not there yet), the same model made
        // as the view makes it.
        auto* view = loader->property("item").value<QObject*>();
        QObject* flight = view ? view->property("flight").value<QObject*>() : nullptr;
        if (!flight) {
            std::cout << "The flight view did not load: the flight model is made as the view makes it\n";
            flight = korv::FlightModelFactory::get()->create(uid, loader);
        }
        EXPECT_TRUE(flight);
        if (!flight)
            return 2;
        screenshot(window, "5-opened");

        // "Open" on the flight's summary shows the flight page; its MAPPING
        // tab opens the mapping panel, whose map button starts the WSL 2
        // engine, which runs the test back end through the fake "wsl".
        auto* viewItem = qobject_cast<QQuickItem*>(view);
        auto within = [&](const QString& name) -> QQuickItem* {
            QList<QObject*> all;
            collect(viewItem, all);
            for (QObject* object : all) {
                auto* item = qobject_cast<QQuickItem*>(object);
                if (item && item->objectName() == name && item->isVisible() && item->isEnabled())
                    return item;
            }
            return nullptr;
        };
        QQuickItem* openButton = nullptr;
        EXPECT_TRUE(spinUntil([&] { return (openButton = within(QStringLiteral("openFlight"))); }, Wait))
            << "the summary shows no Open button";
        if (!openButton)
            return 2;
        clickItem(window, openButton);
        EXPECT_TRUE(spinUntil([&] { return view->property("state").toString() == QLatin1String("flight"); }, Wait));
        // The page's drawer of panels, laid out and at rest at the height
        // (`closedPosition` or `openedPosition`) it is in; the drawer's y is
        // animated.
        QQuickItem* drawer = nullptr;
        auto drawerAt = [&](const char* position) {
            drawer = within(QStringLiteral("bottomDrawer"));
            if (!drawer || drawer->parentItem()->height() <= 0 || drawer->height() != drawer->parentItem()->height())
                return false;
            const qreal rest = drawer->height() * (1 - drawer->property(position).toReal());
            return qAbs(drawer->y() - rest) < 0.5;
        };
        // The item of that name once the drawer rests at `position`, or null.
        auto onceDrawerAt = [&](const char* position, const QString& name) {
            QQuickItem* found = nullptr;
            EXPECT_TRUE(spinUntil([&] { return drawerAt(position) && (found = within(name)); }, Wait))
                << "no " << qPrintable(name) << " with the drawer at " << position;
            return found;
        };
        QQuickItem* mappingTab = onceDrawerAt("closedPosition", QStringLiteral("drawerTab1"));
        if (!mappingTab)
            return 2;
        clickItem(window, mappingTab);
        QQuickItem* mapButton = onceDrawerAt("openedPosition", QStringLiteral("mappingMapButton"));
        if (!mapButton)
            return 2;
        screenshot(window, "6-mapping-panel");
        clickItem(window, mapButton);
        EXPECT_TRUE(spinUntil([&] {
            if (hasNotification(QStringLiteral("Flight mapping success")))
                mappingEnd = QStringLiteral("success");
            else if (hasNotification(QStringLiteral("Flight mapping failed")))
                mappingEnd = QStringLiteral("failed");
            else if (hasNotification(QStringLiteral("Flight mapping aborted")))
                mappingEnd = QStringLiteral("aborted");
            return !mappingEnd.isEmpty();
        }, 180000));
        korv::Flight* opened = korv::VeldraProvider::get()->flightManager()->openedFlight(uid);
        EXPECT_TRUE(opened && !opened->maps()->maps().isEmpty());
        screenshot(window, "7-mapped");

        // Export the point cloud as LAS: the page's export button opens the
        // save dialog, where the user types the file's path and presses Return.
        QObject::connect(korv::VeldraProvider::get(), &korv::IVeldra::exportFinishedCalled, window,
                         [&](bool success, const QString& path) { exported = success && path == lasFile; });
        // The opened drawer covers the page's buttons: its grip closes it.
        QQuickItem* grip = within(QStringLiteral("grip"));
        EXPECT_TRUE(grip) << "the drawer has no grip";
        if (!grip)
            return 2;
        clickItem(window, grip);
        QQuickItem* exportButton = onceDrawerAt("closedPosition", QStringLiteral("pointCloudButton"));
        if (!exportButton)
            return 2;
        clickItem(window, exportButton);
        QFileDialog* dialog = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible())
                    dialog = shown;
            }
            return dialog != nullptr;
        }, Wait)) << "the export button opens no save dialog";
        if (!dialog)
            return 2;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(flight->property("dir").toString()).canonicalPath());
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_TRUE(nameField) << "the save dialog has no file name field";
        if (!nameField)
            return 2;
        // The field's completer lists the folders it reads as the path is
        // typed, on a thread of its own; a Return while its list shows picks
        // from the list and does not save. Without it, what is typed is
        // saved whatever the machine's speed.
        nameField->setCompleter(nullptr);
        // The dialog reads a typed path as the user's choice only while its
        // field has the keyboard; typed into a dialog that is not active yet,
        // each folder of the path gets selected on the way and the dialog
        // opens the last one instead of saving. Its activation comes from
        // the display server, late on a busy machine: asked again every
        // second, and after two seconds also given by the application itself
        // (the server sends nothing when it thinks the window has the
        // keyboard already; the keys below go to the field directly).
        QElapsedTimer waited;
        waited.start();
        qint64 askedAt = -1000;
        EXPECT_TRUE(spinUntil([&] {
            if (nameField->hasFocus())
                return true;
            if (waited.elapsed() - askedAt >= 1000) {
                askedAt = waited.elapsed();
                dialog->activateWindow();
                if (askedAt >= 2000)
                    QApplication::setActiveWindow(dialog);
                nameField->setFocus();
            }
            return nameField->hasFocus();
        }, Wait)) << "the save dialog's name field never gets the keyboard";
        nameField->selectAll();
        QTest::keyClicks(nameField, lasFile);
        EXPECT_EQ(nameField->text(), lasFile);
        EXPECT_EQ(dialog->selectedFiles(), QStringList({lasFile}));
        screenshot(dialog, "8-export-dialog");
        QTest::keyClick(nameField, Qt::Key_Return);
        EXPECT_TRUE(spinUntil([&] { return exported; }, Wait));
        screenshot(window, "9-exported");
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(mappingEnd, QStringLiteral("success"));
    ASSERT_TRUE(exported);

    // copc reads the exported file: the back end's three points.
    QProcess reader;
    reader.start(QStringLiteral(SCENARIO_NODE), {QStringLiteral(SCENARIO_LASCHECK), QStringLiteral("print"), lasFile});
    ASSERT_TRUE(reader.waitForFinished(Wait));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(read.value(QStringLiteral("header")).toObject().value(QStringLiteral("pointCount")).toInt(), 3);
    EXPECT_EQ(read.value(QStringLiteral("points")).toArray().size(), 3);

    const QStringList lines = logLines();
    expectInOrder(lines, desktest::startLines());
    expectInOrder(lines, desktest::shutdownLines());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
