// A name typed in a file dialog that picks one file is one name, double
// quotes and all: the picture export and the flight screens' save dialogs
// (the report's among them) write to the file typed, never to a part of its
// name in the dialog's folder, and the picture export says where it went.
#include "ProgramRun.h"

#include "lumerisdesk/TypedFileNames.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <veldratest/QtPrinters.h>

using desktest::spinUntil;

namespace {

// A window with the picture export (Control's grabber, whose dialog saves a
// JPEG) in a view's delegate, as the screens place their dialogs (a view's
// delegates are its items, not its objects); the flight screens' module is
// loaded for their save dialog.
constexpr char Screens[] = R"(
import QtQuick
import Control 1.0 as C
import Lumeris 1.0
Window {
    objectName: "screens"
    width: 300; height: 200; visible: true
    ListView {
        anchors.fill: parent
        model: 1
        delegate: Item {
            width: 300; height: 200
            Rectangle { id: picture; anchors.fill: parent; color: "teal" }
            C.ImageGrabber { objectName: "grabber"; anchors.fill: parent; target: picture }
        }
    }
}
)";

/// The item of this name among the window's items, or null.
QQuickItem* itemNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

struct Typed
{
    const char* name;
    QString text;
    /// The file's name in the dialog's folder.
    QString file;
};

class TypedFileNamesTest : public ::testing::TestWithParam<Typed>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_engine.loadData(Screens);
        ASSERT_FALSE(m_engine.rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
        ASSERT_TRUE(m_window && QTest::qWaitForWindowExposed(m_window));
    }

    /// Types into the file dialog that is shown, in the test's folder, and
    /// presses Return there as a user does.
    void typeIntoTheDialog(const QString& text)
    {
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible())
                        dialog = shown;
                }
                return dialog != nullptr;
            },
            20000))
            << "no file dialog";
        dialog->setDirectory(m_folder.path());
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] { return !dialog->isVisible(); }, 20000)) << "the dialog stays open";
    }

    QStringList folderFiles() const { return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden); }

    static int argc;
    static char* argv[];
    QApplication m_application{argc, argv};
    const lumerisdesk::TypedFileNames m_typedFileNames{};
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    QTemporaryDir m_folder;
};

int TypedFileNamesTest::argc = 1;
char* TypedFileNamesTest::argv[] = {const_cast<char*>("typedfilenames"), nullptr};

// The picture export writes the file typed, and says where.
TEST_P(TypedFileNamesTest, ThePictureGoesToTheFileTyped)
{
    QQuickItem* grabber = itemNamed(m_window->contentItem(), QStringLiteral("grabber"));
    ASSERT_TRUE(grabber);
    ASSERT_FALSE(m_window->findChild<QObject*>(QStringLiteral("grabber"))) << "not in a delegate";
    QMetaObject::invokeMethod(grabber, "exportToFile");
    typeIntoTheDialog(GetParam().text);
    const QString file = QDir(m_folder.path()).filePath(GetParam().file);
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(file); }, 20000))
        << "written instead: " << qPrintable(folderFiles().join(QStringLiteral(", ")));
    EXPECT_EQ(folderFiles(), QStringList({GetParam().file}));
    QObject* said = grabber->findChild<QObject*>(QStringLiteral("grabSavedText"));
    ASSERT_TRUE(said);
    EXPECT_TRUE(spinUntil([&] { return said->property("text").toString() == QStringLiteral("Picture saved to ") + file; }))
        << qPrintable(said->property("text").toString());
}

// A flight screen's save dialog hands on the file typed.
TEST_P(TypedFileNamesTest, AFlightScreensDialogHandsOnTheFileTyped)
{
    // The report's dialog, as the flight screens make it, in a delegate.
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qml/FlightSaveDialog.qml")));
    QObject* dialog = component.create();
    ASSERT_TRUE(dialog) << qPrintable(component.errorString());
    QQuickItem* delegate = itemNamed(m_window->contentItem(), QStringLiteral("grabber"));
    ASSERT_TRUE(delegate);
    dialog->setParent(delegate);
    dialog->setProperty("defaultSuffix", QStringLiteral("docx"));
    QSignalSpy chosen(dialog, SIGNAL(chosen(QString)));
    QMetaObject::invokeMethod(dialog, "open");
    QString text = GetParam().text;
    typeIntoTheDialog(text.replace(QLatin1String(".jpg"), QLatin1String(".docx")));
    QString file = GetParam().file;
    file.replace(QLatin1String(".jpg"), QLatin1String(".docx"));
    EXPECT_TRUE(spinUntil([&] { return !chosen.isEmpty(); }));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QDir(m_folder.path()).filePath(file));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedFileNamesTest,
    ::testing::Values(Typed{"QuotedWord", QStringLiteral("survey \"north\" 2"), QStringLiteral("survey \"north\" 2.jpg")},
                      Typed{"TwoQuotedNames", QStringLiteral("\"a\" \"b\""), QStringLiteral("\"a\" \"b\".jpg")},
                      Typed{"PercentAndHash", QStringLiteral("100% #2 \"x\".jpg"), QStringLiteral("100% #2 \"x\".jpg")},
                      Typed{"NoQuotes", QStringLiteral("plain 100%"), QStringLiteral("plain 100%.jpg")}),
    [](const ::testing::TestParamInfo<Typed>& info) { return info.param.name; });

} // namespace
