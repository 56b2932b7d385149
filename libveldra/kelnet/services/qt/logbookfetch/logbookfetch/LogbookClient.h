#pragma once

#include <logbookfetch/logbookfetch_export.h>

#include <logbookwire/LogbookFamily.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace kelserviceqt {

// Downloads the logbook of a connected drone over the logbook family: lists
// every flight page by page (uid and version), hands the whole list once to
// the flight filter, then asks for each remaining flight, at most
// MaxParallelFlightRequests at a time, and emits each flight's JSON text as
// it arrives; `finished` follows when nothing is left to ask or wait for.
//
// Only answers that the running conversation expects are taken: a flight
// whose uid is not pending is logged and dropped; a page that brings no
// entry, or whose next offset is not beyond the offset asked, ends the
// listing (the filter runs and the fetching starts) instead of asking for
// the same page again. There is no timer and no retry: those belong to the
// header template chosen by the default header id.
class LOGBOOKFETCH_EXPORT LogbookClient : public QObject
{
    Q_OBJECT

public:
    struct VersionedUid
    {
        QString uid;
        quint16 version = 0;
        bool operator==(const VersionedUid& other) const { return uid == other.uid && version == other.version; }
    };
    // Flights as the drone lists them, or as the filter keeps them.
    using VersionedFlightList = QList<VersionedUid>;
    using FlightFilter = std::function<VersionedFlightList(const VersionedFlightList&)>;

    enum State
    {
        Idle = 0,
        ListingFlights = 1,
        FetchingFlights = 2,
        Finished = 3,
    };

    LogbookClient(lgbk::LogbookFamily* family, int defaultHeaderId, QObject* parent = nullptr);

    // Begins a download; false (and nothing sent) while one is running.
    bool start();
    void setFlightFilterCallback(const FlightFilter& callback);
    bool hasFinished() const;

Q_SIGNALS:
    void flightReceived(const QString& uid, quint16 version, const QString& json);
    void finished();

protected Q_SLOTS:
    void onFlightListReceived(const lgbk::FlightList& flightList, const kelnetqt::Header&);
    void onFlightReceived(const lgbk::Flight& flight, const kelnetqt::Header&);

protected:
    static constexpr quint32 MaxParallelFlightRequests = 32;

    void getNextFlightList(quint32 offset);
    void getNextFlight();
    void setState(State state);

private:
    void endListing();

    lgbk::LogbookFamily* m_family;
    int m_defaultHeaderId;
    State m_state = Idle;
    VersionedFlightList m_queue;
    QSet<QString> m_pending;
    FlightFilter m_filter;
    quint32 m_askedOffset = 0;
};

} // namespace kelserviceqt
