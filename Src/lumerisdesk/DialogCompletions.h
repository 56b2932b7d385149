#pragma once

#include "ApplicationEventFilter.h"

class QEvent;

namespace lumerisdesk {

/// Keeps a file dialog's completion list (the list its name field's
/// completer drops under the field) with the dialog: the list is hidden when
/// the dialog closes, and is never shown while the dialog is closed. The
/// completer shows its list again when a folder's listing arrives, which may
/// be after the dialog has closed (the file just saved appears in it); a list
/// left open over the window grabs the mouse, so that the next click only
/// closes it.
///
/// It watches the whole application from construction to destruction (one
/// event filter, which looks only at show and hide events of widgets).
class DialogCompletions : public ApplicationEventFilter
{
    Q_OBJECT

public:
    using ApplicationEventFilter::ApplicationEventFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lumerisdesk
