#pragma once

#include <coretools/coretools_export.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QDir;

namespace korv {

class TaskInfo;

/// Helpers for files and folders.
class CORETOOLS_EXPORT FilesUtils
{
public:
    FilesUtils() = delete;

    /// Creates the folder with every missing parent. Answers true when the
    /// folder exists afterwards (also when it existed before); false when it
    /// could not be made, for instance below a regular file, or when the path
    /// names an existing file that is not a folder.
    static bool ensureFolder(const QDir& folder);
    /// The same; when the folder cannot be made, `error` receives why, in
    /// the system's words ("Not a directory", "Permission denied").
    static bool ensureFolder(const QDir& folder, QString* error);

    /// The folders that `ensureFolder` would make for `folder`: it and each
    /// missing parent, deepest first (none when it exists). A task that made
    /// them takes them away again after a failure with `removeEmptyFolders`.
    static QStringList missingFolders(const QDir& folder);
    /// Removes the listed folders in order while each is empty; stops at the
    /// first that is not (or cannot be removed). Never removes a file.
    static void removeEmptyFolders(const QStringList& folders);

    /// Checks a name that is about to become a file name inside a folder. A
    /// plain name is answered unchanged. A name that could leave its folder
    /// or is not a name at all is refused, and the answer is an empty text:
    /// an empty name, one holding "/" or "\", "." or "..", one that contains
    /// "..", or one that holds a control character (below U+0020, or U+007F).
    static QString validateName(const QString& name);

    /// A file name made of `name` that `validateName` answers unchanged and
    /// that also holds on the disks users take files to (a Windows machine,
    /// a USB stick): `name` with only what a file name cannot hold replaced
    /// by "_": control characters, "/", "\\", the characters Windows refuses
    /// (< > : " | ? *), leading dots, a dot that follows a dot, and trailing
    /// dots and spaces; a Windows device name (CON, PRN, AUX, NUL, COM1-9,
    /// LPT1-9, before any suffix, in any case) gets a "_" after it. A name
    /// longer than `MaxSafeNameBytes` in UTF-8 is cut there, so the name
    /// leaves room for a suffix and a number. "Crack/north?" gives
    /// "Crack_north_". An empty text for an empty name.
    static QString safeFileName(const QString& name);
    /// The longest name `safeFileName` answers, in UTF-8 bytes.
    static constexpr int MaxSafeNameBytes = 200;

    /// A path beside `path` at which nothing exists yet: `path` itself when
    /// nothing is there, else the first free one of "<name>_1<.suffix>" up to
    /// "<name>_<limit><.suffix>" (the number goes before the last suffix:
    /// "report.docx" gives "report_1.docx", "vio" gives "vio_1"). Answers an
    /// empty text, with a warning, when `path` is empty or every candidate is
    /// taken. A dangling symbolic link counts as taken. The answer is only
    /// free when it is given: the caller creates it.
    static QString makeUnique(const QString& path, int limit);

    /// The nearest existing folder at or above `path`: the absolute, cleaned
    /// path of `path` itself when it is a folder, else of its closest parent
    /// that is one (the parent of an existing file, the first existing level
    /// above missing ones; "/" at worst). A relative path is taken from the
    /// current folder; an empty path answers an empty text.
    static QString findExistingAncestorDir(const QString& path);

    /// The summed size in bytes of the listed paths: a regular file counts
    /// its size, a folder the files below it; links are not followed (a link
    /// counts nothing), and empty or missing paths count 0. A path listed
    /// twice counts twice.
    static qint64 size(const QStringList& paths);

    /// Copies the file at `source` to `target`, whole (`WholeFileWriter`: an
    /// earlier file at `target` stays as it was when the copy fails, and no
    /// partial file is left). The copy never gets wider permissions than the
    /// source has: it takes those of the file it replaces, or the default of
    /// a new file, less whatever the source's lack. False, with a warning and
    /// the reason in `error` (the system's words where it has them), when the
    /// source cannot be read or the copy cannot be written.
    static bool copyFile(const QString& source, const QString& target, QString* error = nullptr);

    /// Copies the listed files, in list order, into the folder, each under
    /// its own file name (`copyFile`), and answers true when every one was
    /// copied. A file of the same name already in the folder is replaced, so
    /// a copy can be repeated. The first failure (a source that is not a
    /// regular file or cannot be read, a folder that cannot be written) ends
    /// the copy with false, a warning and the reason in `error`; the files
    /// copied before it stay, and no partial file is left. A list that names
    /// two files of the same file name is refused before anything is copied,
    /// since the second would replace the first.
    ///
    /// Progress goes to the task, when one is given, per file: (0, n) before
    /// the first file, then (i, n) once the i-th file is in place.
    static bool copyFilesToDir(const QStringList& files, const QDir& folder, const QSharedPointer<TaskInfo>& task,
                               QString* error = nullptr);
};

} // namespace korv
