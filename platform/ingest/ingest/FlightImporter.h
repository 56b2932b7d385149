#pragma once

#include <ingest/FileManager.h>
#include <ingest/ingest_export.h>

#include <robot/FlightDescriptorData.h>
#include <tasks/Tasks.h>

#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>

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

    FlightImporter() = delete;

    /// Copies the flight's files (debug files only with `importDebug`) into
    /// the folder "<importFolder>/<uuid>", each under its own file name,
    /// writes the flight file "<uuid>.ekvo" there and, with `move`, then
    /// removes the copied files from where they were found.
    ///
    /// The uuid and the file names become file names: each must pass
    /// `FilesUtils::validateName`. The import fails before anything is
    /// copied when a name is refused, two files share a name, or a file lies
    /// outside the folders it may touch (a warning names it). A failed or
    /// aborted copy leaves no flight file. Files that could not be removed
    /// after a move leave the import successful with a warning as the
    /// task's message. Returns the imported flight (paths in the import
    /// folder, flight file path set, files' size), or the given data when
    /// the import did not succeed; the outcome is recorded on the task.
    static FlightDescriptorData importFlight(const FlightDescriptorData& data, const QString& importFolder,
                                             bool move, QSharedPointer<FileManager> files, TaskInfoPtr info,
                                             bool importDebug);

    /// Deletes the files of each flight (`FlightDescriptorData::flightFiles`)
    /// that lie inside the folders it may touch; a file outside is kept with
    /// a warning and the deletion then fails. Progress per flight; an abort
    /// stops before the next flight. The outcome is recorded on the task.
    static bool removeFlights(const QList<FlightDescriptorData>& flights, QSharedPointer<FileManager> files,
                              TaskInfoPtr info);
};

} // namespace korv
