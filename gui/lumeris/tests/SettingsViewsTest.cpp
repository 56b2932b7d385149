// The settings page models over the real core and graphics groups, the real
// settings register writing a temporary INI file, the palettes manager and
// the desktop services' URL handlers.

#include <lumerismodel/CoreSettingsView.h>
#include <lumerismodel/ExplorerLauncher.h>
#include <lumerismodel/GraphicsSettings.h>
#include <lumerismodel/GraphicsSettingsView.h>

#include <colorsmodel/PalettesManager.h>
#include <core/CoreSettings.h>
#include <settings/SettingsRegister.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace korv;

namespace {

/// The lines of the file, without their line ends.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// The value of `key` in the INI section `section`, as the file spells it;
/// empty when absent.
QString iniValue(const QString& path, const QString& section, const QString& key)
{
    QString current;
    for (const QString& line : linesOf(path)) {
        if (line.startsWith(QLatin1Char('[')))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

QColor applicationWindowColour()
{
    return QGuiApplication::palette().color(QPalette::Window);
}

/// The graphics group registered with a register that writes a temporary
/// INI file on every edit, as the program wires it.
class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_register.setFilePath(m_dir.filePath(QStringLiteral("veldra.ini")));
        QObject::connect(&m_register, &SettingsRegister::edited, &m_register, &SettingsRegister::write);
    }
    void TearDown() override { PalettesManager::get()->setDark(true); }

    void makeGroup()
    {
        m_graphics = std::make_unique<GraphicsSettings>();
        m_register.registerSetting(m_graphics.get());
    }

    QString iniFile() const { return m_register.filePath(); }

    QTemporaryDir m_dir;
    SettingsRegister m_register;
    std::unique_ptr<GraphicsSettings> m_graphics;
};

} // namespace

TEST(SettingsViews, NullGroupsMakeNoPage)
{
    EXPECT_EQ(CoreSettingsView::create(nullptr, nullptr), nullptr);
    EXPECT_EQ(GraphicsSettingsView::create(nullptr, nullptr), nullptr);

    CoreSettings core(QStringLiteral("/imports"));
    GraphicsSettings graphics;
    QObject owner;
    SettingsGroupModel* corePage = CoreSettingsView::create(&core, &owner);
    SettingsGroupModel* graphicsPage = GraphicsSettingsView::create(&graphics, &owner);
    ASSERT_TRUE(qobject_cast<CoreSettingsView*>(corePage));
    ASSERT_TRUE(qobject_cast<GraphicsSettingsView*>(graphicsPage));
    EXPECT_EQ(corePage->parent(), &owner);
    EXPECT_EQ(corePage->settings(), &core);
    EXPECT_EQ(graphicsPage->settings(), &graphics);
    EXPECT_EQ(corePage->name(), "Core settings");
    EXPECT_EQ(graphicsPage->name(), "Graphics");
}

// Each property reads and writes the core settings as QML does (through the
// meta-object), and its notify signal follows the settings' own signal only.
TEST(SettingsViews, CorePagePropertiesFollowTheCoreSettings)
{
    struct Case
    {
        const char* property;
        QVariant value;
        const char* notify;
    };
    const Case cases[] = {
        {"importFolder", QStringLiteral("/data/flights"), SIGNAL(importFolderChanged())},
        {"system", 1, SIGNAL(systemChanged())},
        {"radiationUnit", 1, SIGNAL(radiationUnitChanged())},
        {"analytics", false, SIGNAL(analyticsChanged())},
    };
    CoreSettings core(QStringLiteral("/imports"));
    CoreSettingsView view(&core);
    QSignalSpy edited(&core, &SettingBase::edited);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        QSignalSpy notify(&view, c.notify);
        ASSERT_TRUE(view.setProperty(c.property, c.value));
        EXPECT_EQ(view.property(c.property), c.value);
        EXPECT_EQ(notify.count(), 1);
        ASSERT_TRUE(view.setProperty(c.property, c.value));
        EXPECT_EQ(notify.count(), 1) << "the same value again changes nothing";
    }
    EXPECT_EQ(edited.count(), 8) << "every write marks the group edited";
    EXPECT_EQ(core.importFolder(), "/data/flights");
    EXPECT_EQ(core.measurementSystem(), MeasurementSystem::Imperial);
    EXPECT_EQ(core.radiationUnit(), CoreSettings::Rem);
    EXPECT_FALSE(core.analytics());

    // The opt-in is read-only as a property and set through its function.
    QSignalSpy optIn(&view, &CoreSettingsView::optInAcceptedChanged);
    EXPECT_FALSE(view.setProperty("optInAccepted", true));
    EXPECT_FALSE(view.optInAccepted());
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "setOptInAccepted", Q_ARG(bool, true)));
    EXPECT_TRUE(view.optInAccepted());
    EXPECT_EQ(optIn.count(), 1);

    // Changes made elsewhere (the register reading the file) reach the page.
    QSignalSpy folder(&view, &CoreSettingsView::importFolderChanged);
    core.setImportFolder(QStringLiteral("/elsewhere"));
    EXPECT_EQ(folder.count(), 1);
    EXPECT_EQ(view.importFolder(), "/elsewhere");
}

// The page says why flights cannot be imported into the folder, read from
// the disk: none set, a file, a folder below a file, one that cannot be
// written; nothing for a folder that is there or can be made.
TEST(SettingsViews, TheImportFolderPageSaysWhyAFolderCannotBeUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(file);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case
    {
        QString folder;
        QString problem;
        bool needsPermissions = false;
    };
    const Case cases[] = {
        {dir.path(), QString()},
        {dir.filePath(QStringLiteral("lib2/new")), QString()},
        {QString(), QStringLiteral("Choose a folder to import flights into.")},
        {file, file + QStringLiteral(" is a file, not a folder.")},
        {file + QStringLiteral("/below"), QStringLiteral("This folder cannot be made: ") + file
                                              + QStringLiteral(" is not a folder.")},
        {locked, QStringLiteral("This folder cannot be written."), true},
        {locked + QStringLiteral("/inside"),
         QStringLiteral("This folder cannot be made: ") + locked + QStringLiteral(" cannot be written."), true},
    };
    CoreSettings core(QStringLiteral("/imports"));
    CoreSettingsView view(&core);
    const bool permissionsHold = !QFileInfo(locked).isWritable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        if (c.needsPermissions && !permissionsHold)
            continue; // the system's administrator writes everywhere
        core.setImportFolder(c.folder);
        EXPECT_EQ(view.property("importFolderProblem").toString(), c.problem);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SettingsViews, PagesWithoutSettingsAreInert)
{
    CoreSettingsView core(nullptr);
    EXPECT_EQ(core.importFolder(), QString());
    EXPECT_EQ(core.system(), 0);
    EXPECT_EQ(core.radiationUnit(), 0);
    EXPECT_TRUE(core.analytics());
    EXPECT_FALSE(core.optInAccepted());
    QSignalSpy folder(&core, &CoreSettingsView::importFolderChanged);
    core.setImportFolder(QStringLiteral("/x"));
    core.setSystem(1);
    core.setRadiationUnit(1);
    core.setAnalytics(false);
    core.setOptInAccepted(true);
    EXPECT_EQ(core.importFolder(), QString());
    EXPECT_EQ(core.system(), 0);
    EXPECT_TRUE(core.analytics());
    EXPECT_EQ(folder.count(), 0);
    EXPECT_EQ(core.settings(), nullptr);
}

// Turning "dark" off on the page applies the light palette at once and the
// register writes it to the INI file; on again restores the dark palette.
TEST_F(GraphicsSettingsTest, DarkOffAppliesTheLightPaletteAndIsWritten)
{
    PalettesManager::get()->setDark(false);
    makeGroup();
    EXPECT_TRUE(PalettesManager::get()->isDark()) << "dark is applied at construction";
    EXPECT_EQ(applicationWindowColour(), PalettesManager::dark().color(QPalette::Window));

    GraphicsSettingsView view(m_graphics.get());
    EXPECT_TRUE(view.dark());
    QSignalSpy darkChanged(&view, &GraphicsSettingsView::darkChanged);
    ASSERT_TRUE(view.setProperty("dark", false));
    EXPECT_FALSE(PalettesManager::get()->isDark());
    EXPECT_EQ(applicationWindowColour(), PalettesManager::light().color(QPalette::Window));
    EXPECT_EQ(darkChanged.count(), 1);
    EXPECT_FALSE(m_graphics->useDarkPalette());
    EXPECT_EQ(iniValue(iniFile(), "graphics", "dark"), "false");

    view.setDark(true);
    EXPECT_TRUE(PalettesManager::get()->isDark());
    EXPECT_EQ(applicationWindowColour(), PalettesManager::dark().color(QPalette::Window));
    EXPECT_EQ(darkChanged.count(), 2);
    EXPECT_EQ(iniValue(iniFile(), "graphics", "dark"), "true");
}

// The same value again changes nothing but still marks the group edited, so
// the register writes the group back.
TEST_F(GraphicsSettingsTest, SameValueStillMarksTheGroupEdited)
{
    makeGroup();
    GraphicsSettingsView view(m_graphics.get());
    view.setDark(false);
    QSignalSpy edited(m_graphics.get(), &SettingBase::edited);
    QSignalSpy registerEdited(&m_register, &SettingsRegister::edited);
    QSignalSpy darkChanged(&view, &GraphicsSettingsView::darkChanged);
    QSignalSpy palette(PalettesManager::get(), &PalettesManager::darkChanged);
    const QStringList before = linesOf(iniFile());
    ASSERT_TRUE(QFile::remove(iniFile()));

    view.setDark(false);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(registerEdited.count(), 1);
    EXPECT_EQ(darkChanged.count(), 0);
    EXPECT_EQ(palette.count(), 0);
    EXPECT_EQ(linesOf(iniFile()), before) << "written again, with the same contents";
}

// A stored "false" read by the register at start-up switches to light.
TEST_F(GraphicsSettingsTest, StoredValueReadAtStartUpIsApplied)
{
    QFile file(iniFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("[graphics]\ndark=false\n");
    file.close();
    makeGroup();
    EXPECT_TRUE(PalettesManager::get()->isDark());
    QSignalSpy darkChanged(m_graphics.get(), &GraphicsSettings::darkChanged);
    EXPECT_TRUE(m_register.read());
    EXPECT_EQ(darkChanged.count(), 1);
    EXPECT_FALSE(m_graphics->useDarkPalette());
    EXPECT_FALSE(PalettesManager::get()->isDark());
    EXPECT_EQ(applicationWindowColour(), PalettesManager::light().color(QPalette::Window));
}

namespace {

class UrlRecorder : public QObject
{
    Q_OBJECT

public slots:
    void record(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

} // namespace

TEST(ExplorerLauncher, AsksTheDesktopForTheFolderFileUrl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "record");
    ExplorerLauncher launcher;
    const QString folder = dir.filePath(QStringLiteral("flight folder"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&launcher, "openExplorer", Q_ARG(QString, folder)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(recorder.urls.first().toLocalFile(), folder);
}

// With nothing on the computer to show a folder in (no file manager, no
// launcher on PATH), the launcher does not stay silent: it answers false
// and tells, with the path, so the screen can say so.
TEST(ExplorerLauncher, SaysWhenNothingCanShowTheFolder)
{
    QTemporaryDir dir;
    QTemporaryDir emptyBin;
    ASSERT_TRUE(dir.isValid() && emptyBin.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyBin.path().toLocal8Bit());
    ExplorerLauncher launcher;
    QSignalSpy failed(&launcher, SIGNAL(failed(QString)));
    bool opened = true;
    const bool called = QMetaObject::invokeMethod(&launcher, "openExplorer", Q_RETURN_ARG(bool, opened),
                                                  Q_ARG(QString, dir.path()));
    qputenv("PATH", path);
    ASSERT_TRUE(failed.isValid()) << "the launcher has no failed(QString) signal";
    ASSERT_TRUE(called);
    EXPECT_FALSE(opened);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toString(), dir.path());
}

#include "SettingsViewsTest.moc"
