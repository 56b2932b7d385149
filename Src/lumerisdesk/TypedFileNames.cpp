#include "TypedFileNames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace lumerisdesk {

namespace {

constexpr char Watched[] = "lumerisdeskTypedFileNames";
constexpr char TypedFile[] = "typedFile";

bool picksOneFile(const QFileDialog& dialog)
{
    return dialog.fileMode() == QFileDialog::AnyFile || dialog.fileMode() == QFileDialog::ExistingFile;
}

/// The file the text names, as the dialog reads one name.
QString typedPath(const QFileDialog& dialog, const QString& text)
{
    QString path = text;
    if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    path = QDir(dialog.directory()).absoluteFilePath(path);
    if (!dialog.defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.'))
        && !QFileInfo(path).isDir())
        path += QLatin1Char('.') + dialog.defaultSuffix();
    return path;
}

bool isScreenDialog(const QObject* object)
{
    return object->inherits("QQuickLabsPlatformFileDialog") && object->property("visible").toBool()
        && object->metaObject()->indexOfProperty(TypedFile) >= 0;
}

/// A shown screen's dialog among the objects of `item` and of the items
/// below it: a dialog is an object of the item it is declared in, and items
/// made by views (their delegates) are the view's items only, not its
/// objects.
QObject* screenDialogIn(QQuickItem* item)
{
    for (QObject* object : item->children()) {
        if (isScreenDialog(object))
            return object;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = screenDialogIn(child))
            return found;
    }
    return nullptr;
}

/// The screen's dialog being answered: a shown dialog of the windows' that
/// takes a typed file.
QObject* screenDialog()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick)
            continue;
        for (QObject* object : quick->findChildren<QObject*>()) {
            if (isScreenDialog(object))
                return object;
        }
        if (QObject* found = screenDialogIn(quick->contentItem()))
            return found;
    }
    return nullptr;
}

/// The dialog's answer to its button: the typed name taken as one.
void accept(QFileDialog* dialog)
{
    const auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = field ? field->text() : QString();
    QObject* screen = picksOneFile(*dialog) && text.contains(QLatin1Char('"')) ? screenDialog() : nullptr;
    if (!screen) {
        static_cast<QDialog*>(dialog)->accept(); // the dialog's own answer
        return;
    }
    const QString path = typedPath(*dialog, text);
    const QFileInfo info(path);
    if (info.isDir()) {
        dialog->setDirectory(path);
        dialog->selectFile(QString());
        return;
    }
    const QString title = dialog->windowTitle();
    if (dialog->acceptMode() == QFileDialog::AcceptSave && (info.exists() || info.isSymLink())) {
        const auto answer = QMessageBox::warning(
            dialog, title, QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    } else if (dialog->acceptMode() == QFileDialog::AcceptOpen && !info.exists()) {
        QMessageBox::warning(
            dialog, title,
            QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(info.fileName()));
        return;
    }
    screen->setProperty(TypedFile, QUrl::fromLocalFile(path));
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

} // namespace

bool TypedFileNames::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (!dialog || dialog->property(Watched).toBool())
        return false;
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!buttons || !field)
        return false;
    // The dialog's own answer to its button and to Return in its name field
    // is taken over; where either is not found, the dialog stays as it is.
    if (!QObject::disconnect(buttons, SIGNAL(accepted()), dialog, SLOT(accept())))
        return false;
    if (!QObject::disconnect(field, SIGNAL(returnPressed()), dialog, SLOT(accept()))) {
        QObject::connect(buttons, SIGNAL(accepted()), dialog, SLOT(accept()));
        return false;
    }
    dialog->setProperty(Watched, true);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { accept(dialog); });
    connect(field, &QLineEdit::returnPressed, dialog, [dialog] { accept(dialog); });
    return false;
}

} // namespace lumerisdesk
