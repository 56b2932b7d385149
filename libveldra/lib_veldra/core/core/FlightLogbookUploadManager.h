#pragma once

#include <core/core_export.h>

#include <logbook/IFlightLogbookDatabase.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace korv {

class IFlightLogbookUploader;

/// Sends the logbook flights not uploaded yet to the cloud uploader, at most
/// `MaxParallelUploads` at a time, and marks each one uploaded in the logbook
/// database once the uploader confirms it.
///
/// - `uploadFlights` loads the database's flights to upload (in its order) and
///   starts up to three; each answer of the uploader, success or not, starts
///   the next flight of the queue. A failed flight stays unmarked and is sent
///   again by a later run. `isFinished` turns true once a run found no further
///   flight to start (uploads may still be under way).
/// - Each flight's JSON passes the filter when one is set. A flight whose
///   filtered text is empty (its JSON did not parse) is not uploaded: it stays
///   unmarked, a warning is logged and the next flight starts.
/// - The uploader's answers are queued to this object's thread, so the
///   uploader may answer from another thread.
///
/// Neither the database nor the uploader is owned; both must outlive the
/// manager.
class CORE_EXPORT FlightLogbookUploadManager : public QObject
{
    Q_OBJECT

public:
    using Filter = std::function<QString(const QString&)>;

    static constexpr int MaxParallelUploads = 3;

    FlightLogbookUploadManager(IFlightLogbookDatabase* database, IFlightLogbookUploader* uploader,
                               QObject* parent = nullptr);
    ~FlightLogbookUploadManager() override;

    void setFilter(Filter filter);
    void uploadFlights();
    bool isFinished() const;

protected slots:
    void onFlightUploaded(QString uid, bool success);
    void uploadNext();

private:
    IFlightLogbookDatabase* m_database;
    IFlightLogbookUploader* m_uploader;
    QList<IFlightLogbookDatabase::Flight> m_queue;
    bool m_finished = false;
    Filter m_filter;
};

} // namespace korv
