#pragma once

#include <wirecheck/wirecheck_export.h>

#include <kelnetqt/EndPoint.h>
#include <kelnetqt/GlobalDispatcher.h>
#include <kelnetqt/Header.h>
#include <protocolwire/FamiliesVersions.h>

#include <QObject>
#include <QPointer>

namespace ptc {
class ProtocolFamily;
}

namespace kelserviceqt {

// Compares the message families of this side with those of a peer endpoint
// over the protocol family: `check` asks the peer for its families' versions
// and hashes, the answer is compared with the families of the local global
// dispatcher, and `matchResult` reports the outcome. With compatibility set,
// every family that the peer has in an older version is from then on encoded
// and decoded in that version by everything on the dispatcher. Requests of
// the same kind from a peer are answered with the local list in any state.
//
// An answer is compared only while a check runs and only when it comes from
// the endpoint asked (the packet's source or its routing's original source);
// any other answer is ignored with a debug line. Without the protocol family
// in the dispatcher the object is unusable: `check` sends nothing and warns.
// No timer and no retry of its own.
class WIRECHECK_EXPORT ProtocolCheck : public QObject
{
    Q_OBJECT

public:
    ProtocolCheck(kelnetqt::GlobalDispatcher* dispatcher, int requestHeaderId, int replyHeaderId, quint8 source,
                  QObject* parent = nullptr);

    void check(quint8 destination, bool setCompatibility);
    bool hasFinished() const;

Q_SIGNALS:
    void matchResult(kelnetqt::EndPoint other, bool versionMatch, bool hashMatch, bool remoteOlder, bool remoteNewer,
                     bool compatibilitySet);

private:
    enum State
    {
        Idle = 0,
        Checking = 1,
        Finished = 2,
    };

    void sendGetFamiliesVersions(quint8 destination);
    void onFamiliesVersionsReceived(const ptc::FamiliesVersions& list, const kelnetqt::Header& header);
    void onGetFamiliesVersionsReceived(const kelnetqt::Header& header) const;

    QPointer<kelnetqt::GlobalDispatcher> m_dispatcher;
    QPointer<ptc::ProtocolFamily> m_family;
    int m_requestHeaderId;
    int m_replyHeaderId;
    quint8 m_source;
    quint8 m_destination = 0;
    bool m_setCompatibility = false;
    int m_state = Idle;
};

} // namespace kelserviceqt
