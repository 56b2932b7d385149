#include "DialogCompletions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>

#include <algorithm>

namespace lumerisdesk {

namespace {

// Whether this pop-up is the completion list of a file dialog that is
// closed. The list is a window of its own, with no parent: its dialog is
// found through the dialog's completers.
bool dropsFromAClosedDialog(const QWidget* popup)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [popup](const QWidget* window) {
        const auto* dialog = qobject_cast<const QFileDialog*>(window);
        if (!dialog || dialog->isVisible())
            return false;
        const QList<QCompleter*> completers = dialog->findChildren<QCompleter*>();
        return std::any_of(completers.cbegin(), completers.cend(),
                           [popup](const QCompleter* completer) { return completer->popup() == popup; });
    });
}

} // namespace

bool DialogCompletions::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Hide) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
            for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
                if (QAbstractItemView* list = completer->popup(); list && list->isVisible())
                    list->hide();
            }
        }
    } else if (widget->windowType() == Qt::Popup) {
        // Hidden once its showing is done: the event comes in its middle.
        if (dropsFromAClosedDialog(widget))
            QMetaObject::invokeMethod(widget, &QWidget::hide, Qt::QueuedConnection);
    }
    return false;
}

} // namespace lumerisdesk
