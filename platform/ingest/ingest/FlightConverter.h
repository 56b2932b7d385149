#pragma once

#include <ingest/ingest_export.h>

#include <tasks/Tasks.h>

#include <QCoreApplication>
#include <QString>

namespace korv {

/// Upgrades flight files of the older version 2 (see `FlightFileEnvelope`)
/// to the current version.
class INGEST_EXPORT FlightConverter
{
    Q_DECLARE_TR_FUNCTIONS(korv::FlightConverter)

public:
    /// The folder beside the flight file that holds the snapshot pictures.
    static const QString PicturesFolderName;

    FlightConverter() = delete;

    /// Converts the version-2 flight file at path into a version-3 file at
    /// the same path. Each snapshot picture held inline is written as the PNG
    /// file "snapshots/<snapshot id>.png" beside the flight file (the id must
    /// pass `FilesUtils::validateName`; the bytes must be a PNG image) and
    /// named by the picture's "file". The pictures are written first, then
    /// the flight file replaces the old one whole: until then the version-2
    /// file stays as it was, and on any failure it is left unchanged and the
    /// pictures this conversion wrote are removed. The outcome is recorded on
    /// the task (a failure with its reason).
    static bool convertFlightVersion2(const QString& path, TaskInfoPtr info);
};

} // namespace korv
