#pragma once

#include <ingest/FileManager.h>
#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

namespace korv {

/// Brings found flights onto this computer, and deletes found flights from
/// where they were found.
///
/// Both touch only files inside the file manager's storage roots or the
/// flight's own folder (the folder of its flight file, when it has one); a
/// path elsewhere, with a ".." segment, or leading out through a link is
/// never copied or deleted (`PathGuard`).
class INGEST_EXPORT FlightImporter
{
    Q_DECLARE_TR_FUNCTIONS(korv::FlightImporter)

public:
    static const QString FlightFileSuffix;
    /// The name of a flight's folder in the import folder while it is being
    /// copied is this prefix followed by the flight's uuid: such a folder is
    /// always a partial copy.
    static const QString StagingPrefix;
    /// The task metric (a bool) set when the flight was found already
    /// imported and not imported again.
    static const QString AlreadyImportedMetric;

    /// What the import asks of the flight library.
    struct Library
    {
        /// The flight file of the library's copy of this flight when the
        /// library already lists it (wherever it is), else empty.
        QString listedFlightFile;
        /// Stores the flight in the library unless it is stored already;
        /// false with the reason. Called on the import's thread.
        std::function<bool(const FlightDescriptorData& flight, QString* error)> store;
    };

    FlightImporter() = delete;

    /// Copies the flight's files (debug files only with `importDebug`) into
    /// the folder "<importFolder>/<uuid>", each under its own file name,
    /// writes the flight file "<uuid>.ekvo" there, stores the flight through
    /// `library.store` and, with `move`, then removes the copied files from
    /// where they were found.
    ///
    /// The copy and the flight file are made in the folder
    /// "<importFolder>/<StagingPrefix><uuid>", which takes the flight's
    /// folder name by a rename once whole: a flight's folder in the import
    /// folder is always complete. A failed or aborted import removes what it
    /// made (a flight whose storing fails included), and the drone's files
    /// are removed only after the flight is stored.
    ///
    /// A flight already imported is never imported over: when the library
    /// lists it (`library.listedFlightFile`) or its folder exists in the
    /// import folder, nothing is copied or written; the flight read from
    /// that flight file is stored (unless stored already) and, with `move`,
    /// the found files are removed only when each lies whole (a regular file
    /// of the same size, by name) in the library's copy, else the import
    /// fails and they stay. The task then succeeds with a message saying so
    /// and the metric `AlreadyImportedMetric`, and the answer is the
    /// library's flight. A folder in the way that does not read as this
    /// flight fails the import.
    ///
    /// The uuid and the file names become file names: each must pass
    /// `FilesUtils::validateName`. The import fails before anything is
    /// copied when a name is refused, two files share a name, or a file lies
    /// outside the folders it may touch (a warning names it). Files that
    /// could not be removed after a move leave the import successful with a
    /// warning as the task's message. Returns the imported flight (paths in
    /// the import folder, flight file path set, files' size), or the given
    /// data when the import did not succeed; the outcome is recorded on the
    /// task with the reason of a failure (the system's text when a file
    /// could not be written).
    static FlightDescriptorData importFlight(const FlightDescriptorData& data, const QString& importFolder,
                                             bool move, QSharedPointer<FileManager> files, TaskInfoPtr info,
                                             bool importDebug, const Library& library = Library());

    /// Removes the partial copies (`StagingPrefix` folders) that imports
    /// interrupted before they ended left in the import folder.
    static void removePartialImports(const QString& importFolder);
    /// The flight files of the flights' folders in the import folder:
    /// "<name>/<name>.ekvo" where that is a regular file, in name order.
    static QStringList importedFlightFiles(const QString& importFolder);

    /// Deletes the files of each flight (`FlightDescriptorData::flightFiles`),
    /// all of a flight's files or none: a flight with a file outside the
    /// folders it may touch keeps every file (a warning names it), and so
    /// does one with a file the file client finds cannot go; either fails
    /// the deletion. A removal that still fails part-way says which of the
    /// flight's files remain. Progress per flight; an abort stops before the
    /// next flight. The outcome is recorded on the task, a failure with its
    /// reasons; `deleted`, when given, receives the uuids of the flights
    /// whose files were all deleted.
    static bool removeFlights(const QList<FlightDescriptorData>& flights, QSharedPointer<FileManager> files,
                              TaskInfoPtr info, QStringList* deleted = nullptr);
};

} // namespace korv
