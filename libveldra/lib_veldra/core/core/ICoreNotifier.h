#pragma once

#include <core/core_export.h>

#include <tasks/Tasks.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace korv {

class FlightDescriptor;

/// The one channel through which the core tells the user about results:
/// found, imported, deleted, opened, converted and mapped flights, exports,
/// firmware and mapping-engine problems. Some notifications offer actions;
/// picking one raises a signal of the notifier.
class CORE_EXPORT ICoreNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ICoreNotifier(QObject* parent = nullptr);
    ~ICoreNotifier() override;

public slots:
    virtual void notifyFlightNotFound(QString ekvoPath) = 0;
    virtual void notifyNoFlightFound() = 0;
    virtual void notifyFlightImported(const korv::FlightDescriptor* flightDesc, QString warning) = 0;
    virtual void notifyFlightNotImported(korv::Tasks::Result result, QString error) = 0;
    virtual void notifyFlightDeleted(korv::Tasks::Result result, QString flightName) = 0;
    /// A flight could not be opened; `reason` says why, when known.
    virtual void notifyOpenFlightFailed(QString reason) = 0;
    virtual void notifyFlightConversionFailed(korv::Tasks::Result result, QString error) = 0;
    virtual void notifyFlightMappingDone(korv::Tasks::Result result, QString details) = 0;
    virtual void notifyOldFirmwareVersion(QVersionNumber current, QVersionNumber expected) = 0;
    virtual void notifyMappingEngineUpdateFailed() = 0;
    virtual void notifyMapFilesNotFound(QString flightName, QString mapName, QStringList filesPaths) = 0;
    virtual void notifyExportFinished(korv::Tasks::Result result, QString message, QString file, QString objectName,
                                      bool openable) = 0;
    virtual void notifyFrameExportFinished(korv::Tasks::Result result, QString error) = 0;
    virtual void notifyPointsOfInterestExportFinished(korv::Tasks::Result result, QString error) = 0;
    /// An open flight could not be saved; `error` says why, in the system's
    /// words. When `closing`, the flight stays open, and the user may close
    /// it without saving (`closeFlightWithoutSaving`).
    virtual void notifyFlightNotSaved(QString flightUuid, QString flightName, QString error, bool closing) = 0;
    /// A flight file asked for by its path is not there (or is a link to
    /// nothing).
    virtual void notifyFlightFileNotFound(QString ekvoPath) = 0;
    /// A flight opened without some of its files: each of `leftOut` names
    /// one and says why it could not be read.
    virtual void notifyFlightFilesLeftOut(QString flightName, QStringList leftOut) = 0;
    /// A flight opened without what its file holds (points of interest,
    /// maps): `error` says why. Its file is not saved over.
    virtual void notifyFlightNotLoaded(QString flightName, QString error) = 0;
    /// A flight file was opened whose flight the library listed from another
    /// file: the library now lists it from `listedPath`, no longer from
    /// `leftPath` (which is left as it is).
    virtual void notifyFlightFileReplaced(QString flightName, QString listedPath, QString leftPath) = 0;
    /// An open flight's file changed on disk since it was read or saved
    /// (another program wrote it, or took it away): a save of the user's
    /// changes left `changedPath` as it is and wrote the flight to
    /// `savedPath`, beside it, where it is saved from now on.
    virtual void notifyFlightFileChanged(QString flightName, QString changedPath, QString savedPath) = 0;
    /// A file of the program's own (a settings file, a store, the log) was
    /// left alone: `text` names it and says why, and what the program does
    /// without it.
    virtual void notifyOwnFileLeftAlone(QString text) = 0;

signals:
    /// The user asked to open a file that an export wrote.
    void openReadableFile(QString readableFilePath);
    /// The user asked to open an imported flight.
    void openFlight(QString flightUuid);
    /// The user asked to find a missing flight file elsewhere.
    void relocateFlight(QString oldEkvoPath);
    /// The user asked to drop a flight whose file is missing.
    void forgetFlight(QString oldEkvoPath);
    /// The user asked to close, without saving, a flight whose close found
    /// that it could not be saved.
    void closeFlightWithoutSaving(QString flightUuid);
};

} // namespace korv
