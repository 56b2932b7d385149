#pragma once

#include <mission/mission_export.h>

#include <robot/FlightDescriptorData.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

/// Reads the descriptor of a listed flight from its flight file.
///
/// `load` reads the flight file that the data (the library's entry) names
/// (`ekvoFilePath`) and, before returning, emits on the calling thread either
/// `flightLoaded` with the descriptor read from the file (true), or
/// `flightNotFound` with the path (false) when no file is there, or when the
/// file there cannot be read (cut short, not a flight file): the reader's
/// message is then logged as a warning, so the flight is reported like a
/// missing one rather than dropped in silence. The time the flight was last
/// opened is the later of the file's and the entry's while the file holds
/// the entry's flight (its uuid): an open writes it to the library alone (a
/// flight opened and closed unchanged is not written), and the file has it
/// once the flight was saved since, or when another program wrote it. A
/// loader holds no state, so one may be made on any thread (the flight list
/// loads on the thread pool) and used there.
class MISSION_EXPORT FlightLoader : public QObject
{
    Q_OBJECT

public:
    explicit FlightLoader(QObject* parent = nullptr);
    ~FlightLoader() override;

    bool load(const FlightDescriptorData& data);

signals:
    void flightLoaded(const korv::FlightDescriptorData& data);
    void flightNotFound(const QString& path);
};

/// What the application deletes of a flight on disk.
class MISSION_EXPORT FlightDataManager
{
public:
    FlightDataManager() = delete;

    /// Deletes what the flight names and nothing else: its descriptor's
    /// files (`FlightDescriptorData::flightFiles`), the files its flight file
    /// names (snapshot and context pictures, map elements:
    /// `FlightFile::namedPaths`) and, last, the flight file. A folder is never
    /// deleted with what it holds: a folder the flight names (its own folder,
    /// a "DCIM" among its debug files) goes only when this leaves it empty,
    /// as do the map folders the flight names, the folders of the deleted
    /// files up to the flight's own folder (the folder of the flight file),
    /// and that folder. Other files there stay, wherever the flight lies. A
    /// flight file that cannot be read names nothing more than its
    /// descriptor (it is still deleted). Only what lies inside the flight's
    /// own folder is deleted: a path that is relative, holds a ".." segment,
    /// lies elsewhere, or leads out through a link is skipped with a warning,
    /// and the call then answers false. The files inside go all together or
    /// not at all (`FileRemoval::removeNamed`: moved aside first, so one that
    /// cannot go keeps the others), and the flight file goes only with every
    /// other file, so a flight not wholly removed keeps the file that names
    /// what is left of it. Files that are already gone count as deleted.
    /// A file that another flight file still names is kept (each said in
    /// the log, with the flight files that name it): two flight files of one
    /// folder may name one picture, and a flight saved beside its file names
    /// all it names. The flight files looked at are those of the flight's
    /// folder and of the folders in it that hold its files (a flight file
    /// names only what lies in its own folder), and those of `library` (the
    /// library's flight files) that lie there or above the flight's folder;
    /// a file is named by its path or through a link. One that does not read
    /// names nothing (a warning says so). Kept files are no failure.
    /// True when everything else was deleted; `remaining`, when given,
    /// receives the paths that stay otherwise (the flight file last).
    static bool removeFlight(const FlightDescriptorData& data, QStringList* remaining = nullptr,
                             const QStringList& library = {});
};

} // namespace korv
