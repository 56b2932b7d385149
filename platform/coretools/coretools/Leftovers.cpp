/*
 * Runs both recoveries on one folder, or on a whole tree that it lists completely before changing
 * anything.
 */
#include "coretools/Leftovers.h"

#include "coretools/FileRemoval.h"
#include "coretools/StagedFiles.h"

#include <QDir>

namespace korv::Leftovers {

void tidy(const QString& folder)
{
    FileRemoval::putBackInterrupted(folder);
    StagedFiles::tidyInterrupted(folder);
}

void tidyBelow(const QString& root)
{
    // The folders first: tidying removes the hidden folders of deletes.
    QStringList folders{root};
    // The list grows while it is walked, so this goes by index: appending would invalidate
    // iterators. Each folder found is listed in its turn.
    for (qsizetype at = 0; at < folders.size(); ++at) {
        const QDir folder(folders.at(at));
        for (const QString& name :
             folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
            if (!name.startsWith(QLatin1String(".removing-")))
                folders << folder.filePath(name);
        }
    }
    for (const QString& folder : std::as_const(folders))
        tidy(folder);
}

} // namespace korv::Leftovers
