#pragma once

#include "ApplicationEventFilter.h"

class QEvent;

namespace lumerisdesk {

/// In a file dialog that picks one file, the name typed is one name. The
/// platform's file dialog (Qt's own, where the desktop offers none) reads
/// double quotes in its name field as marks around several names: a report
/// typed as `survey "north" 2` went to "north.docx" in the dialog's folder,
/// and nothing said so.
///
/// Each dialog that picks one file (to save, or one existing file to open)
/// is watched from the time it is shown. When its name field holds a double
/// quote as it is accepted, the file is the text as typed: in the dialog's
/// folder unless it is a path itself ("~/" standing for the home folder),
/// with the dialog's default suffix when the name has none. A folder of
/// that name is opened in the dialog; to save over a file of that name the
/// user is asked first, and a file to open must be there, as the dialog
/// itself asks and says. The path goes to the screen's dialog that opened
/// it, into its `typedFile` property (a `url`), which the screen then takes
/// for the file; a screen's dialog without that property gets the dialog's
/// own reading. Names without quotes are left to the dialog.
///
/// It watches the whole application from construction to destruction (one
/// event filter, which looks only at show events of widgets), and takes
/// over the dialog's answer to its accept button and to Return in its name
/// field (where it cannot, the dialog is left as it is).
class TypedFileNames : public ApplicationEventFilter
{
    Q_OBJECT

public:
    using ApplicationEventFilter::ApplicationEventFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace lumerisdesk
