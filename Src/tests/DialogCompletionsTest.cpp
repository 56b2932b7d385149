// A file dialog's completion list goes with its dialog: never left over the
// window once the dialog is closed, where it would take the next click.
#include "ProgramRun.h"

#include "lumerisdesk/DialogCompletions.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using desktest::spinUntil;

namespace {

enum class Closing { Accepted, ClosedByTheProgram };

class DialogCompletionsTest : public ::testing::TestWithParam<Closing>
{
};

// Typed "sn" in a save dialog whose folder holds "snapshots", the list
// offers that folder. The dialog then closes: by Return in its name field
// (the report is saved as "sn.docx"), or by the program while the list
// shows. Afterwards the completer shows its list again, as it does when a
// folder's listing arrives late (the file just saved appearing in it).
TEST_P(DialogCompletionsTest, TheCompletionListClosesWithItsDialog)
{
    int argc = 1;
    char name[] = "dialogcompletions";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const lumerisdesk::DialogCompletions completions;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid() && QDir(folder.path()).mkdir(QStringLiteral("snapshots")));

    QPushButton next(QStringLiteral("Next"));
    next.setGeometry(20, 400, 200, 60);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    const QSignalSpy clicked(&next, &QPushButton::clicked);

    QFileDialog dialog(nullptr, QStringLiteral("Please choose where to save the report"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Microsoft Word (*.docx)"));
    dialog.setDefaultSuffix(QStringLiteral("docx"));
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field && field->completer());
    QAbstractItemView* list = field->completer()->popup();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("sn"));
    ASSERT_TRUE(spinUntil([&] { return list->isVisible(); }, 10000)) << "typing offers no completion";

    if (GetParam() == Closing::Accepted)
        QTest::keyClick(field, Qt::Key_Return);
    else
        dialog.hide();
    ASSERT_TRUE(spinUntil([&] { return !dialog.isVisible(); }, 10000));
    field->completer()->complete();
    spinUntil([] { return false; }, 200);

    EXPECT_FALSE(list->isVisible()) << "the completion list stays on screen";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseClick(&next, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1) << "the next click went to the completion list";
}

INSTANTIATE_TEST_SUITE_P(Closings, DialogCompletionsTest, ::testing::Values(Closing::Accepted, Closing::ClosedByTheProgram),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                             return info.param == Closing::Accepted ? "Accepted" : "ClosedByTheProgram";
                         });

} // namespace
