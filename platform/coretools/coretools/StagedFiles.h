#pragma once

#include <coretools/coretools_export.h>

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korv {

/// The files of one export into a folder the user chose (pictures, frames
/// and the project naming them, file copies), put in place together or not
/// at all.
///
/// The export asks for a path to write each file to (`stage`): a new hidden
/// file beside its target, in the target's own folder, which the export then
/// writes whole through its usual writer (`WholeFileWriter`,
/// `FilesUtils::copyFile`). Nothing of the user's is touched meanwhile.
/// Once every file is written, `commit` puts them all in place; `discard`,
/// or the end of the set without a commit, removes them. A failed or aborted
/// export thus leaves the folder exactly as it was: the user's files of the
/// same names untouched, nothing of its own left.
///
/// A target is a regular file or does not exist (`checkTarget`): a folder, a
/// named pipe, a device, a socket, a link to one of those, or a link that
/// leads nowhere is refused, so an export never writes into a device and
/// reports success. A link to a regular file stays a link: the file it
/// leads to is replaced.
///
/// `commit` keeps each file it replaces under a hidden name beside it until
/// every staged file is in place: when one cannot be put in place (its
/// target turned into something else meanwhile, or the rename fails), those
/// put in place before it are taken back (the user's files return, the new
/// ones go) and the rest are removed. A file that replaces one of the user's
/// gets no wider permissions than that file had.
///
/// Failures are answered as false (or an empty path) with the reason, in
/// the system's words where it has them, in `error`; the set logs nothing
/// but what `tidyInterrupted` did. Not thread-safe: an export uses its set
/// on one thread; sets on several threads leave each other's files alone.
///
/// The hidden files are named "." and the target's name, a random part of
/// eight hexadecimal digits, then ".part" (the new file) or ".kept" (the
/// file it replaces, while `commit` runs), the two of one target sharing
/// the random part. An export killed before it ended leaves them: the first
/// file staged in a folder first tidies what one left there
/// (`tidyInterrupted`).
class CORETOOLS_EXPORT StagedFiles
{
    Q_DECLARE_TR_FUNCTIONS(korv::StagedFiles)

public:
    StagedFiles();
    /// Discards what was staged unless it was committed.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    /// Whether an export may write a file at `path`: nothing is there, a
    /// regular file, or a symbolic link to one. Otherwise false, and `error`
    /// (when given) says why ("<path> is a character device, not a regular
    /// file", "<path> is a symbolic link that leads nowhere").
    static bool checkTarget(const QString& path, QString* error = nullptr);

    /// The path to write the file that is to become `target` to: a new, empty
    /// hidden file in the folder of the file `target` leads to. An empty
    /// text, with `error`, when the target is refused (`checkTarget`), when
    /// no file can be made beside it, or when the file it leads to is staged
    /// already (the same target again, or a link to a staged file: "%1 is
    /// written twice by this export"), so no export puts one file in place
    /// over another of its own.
    QString stage(const QString& target, QString* error = nullptr);

    /// The targets staged, in the order they were first staged.
    QStringList targets() const;

    /// Puts every staged file in place, in the order staged (see the class).
    /// True when all are; otherwise none is, and `error` says why. The set is
    /// empty afterwards either way.
    bool commit(QString* error = nullptr);

    /// Removes what was staged; the targets stay as they were.
    void discard();

    /// Tidies what an export that was killed left in `folder` (not below
    /// it), so that the folder is as it was before that export: each ".part"
    /// goes, and the user's file kept aside (".kept") returns to its name
    /// where that name is free, or holds the file the killed export put in
    /// place (its ".part" is gone: it was renamed to the name). A ".kept"
    /// that is a second name of the file in place goes; one whose name holds
    /// another file stays where it is, with a warning (an empty one, made
    /// for a file that never came, goes). Only regular files of this
    /// process's user whose names have the set's exact form are touched,
    /// and none of a set still under way in this process. Says in the log,
    /// once for the folder, what it did. A kill meanwhile leaves what the
    /// next call tidies.
    static void tidyInterrupted(const QString& folder);

private:
    struct Entry
    {
        QString target;  ///< as given
        QString place;   ///< the file it leads to
        QString staged;  ///< where it is written
        QString kept;    ///< the replaced file during `commit`
        bool existed = false;
    };

    bool putInPlace(Entry& entry, QString* error);
    static void takeBack(const Entry& entry);

    QList<Entry> m_entries;
    /// The folders this set tidied (`tidyInterrupted`).
    QSet<QString> m_tidied;
};

} // namespace korv
