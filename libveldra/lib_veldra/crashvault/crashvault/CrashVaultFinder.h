#pragma once

#include <crashvault/crashvault_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace korv {

/// Finds the crash dumps of a drone's avionics storage folder and reads them.
///
/// The finder neither stores nor deletes: each readable dump is handed out
/// with its path through `crashDumpFound`, and whoever stores it removes the
/// file (`removeCrashDump`) once it is stored, so a dump leaves the drone
/// only when it is kept. A file that cannot be read is skipped with a
/// warning and stays where it is; a dump is read only as a regular file of
/// at most `MaxDumpBytes` (`RegularFile`). Lives on the thread that runs
/// `getCrashDumps` (a worker of the global thread pool).
class CRASHVAULT_EXPORT CrashVaultFinder : public QObject
{
    Q_OBJECT

public:
    /// The largest dump read: a dump is a text of a few kilobytes.
    static constexpr qint64 MaxDumpBytes = qint64(16) << 20;

    explicit CrashVaultFinder(QObject* parent = nullptr);
    ~CrashVaultFinder() override;

    /// Emits `crashDumpFound` for each readable dump of the folder, in name order.
    void getCrashDumps(const QString& robotSerial, const QString& folder);

    /// Deletes a dump file that was stored; true also when it is gone
    /// already, false (with a warning) when it stays.
    static bool removeCrashDump(const QString& filePath);

signals:
    void crashDumpFound(QString name, QString crashDump, QString filePath);

protected:
    /// The absolute paths of the files of the folder that match "CRD_*.LOG", sorted by name.
    static QStringList findCrashDumps(const QString& folder);
    /// "<serial>-<base name>", the base name being the file name up to its first dot.
    static QString getName(const QString& robotSerial, const QString& filePath);
    /// The whole file as UTF-8 text; empty when it does not open.
    static QString readCrashDump(const QString& filePath);

private:
    /// Reads the whole file as UTF-8 text into `text`; false when it cannot be read.
    static bool tryReadCrashDump(const QString& filePath, QString& text);
};

} // namespace korv
