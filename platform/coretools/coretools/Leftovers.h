#pragma once

#include <coretools/coretools_export.h>

#include <QString>

namespace korv::Leftovers {

/// Tidies what a delete or an export that was killed before it ended left
/// in `folder` (not below it): the files a delete moved aside are put back
/// (`FileRemoval::putBackInterrupted`), an export's partial files removed
/// and the user's files it kept aside returned to their names
/// (`StagedFiles::tidyInterrupted`). Each says in the log what it did.
CORETOOLS_EXPORT void tidy(const QString& folder);

/// The same in `root` and in every folder below it. Links are not
/// followed, and the hidden folders of a delete are not walked into.
CORETOOLS_EXPORT void tidyBelow(const QString& root);

} // namespace korv::Leftovers
