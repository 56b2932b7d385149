#pragma once

#include <connection/IHandshaker.h>
#include <connection/connection_export.h>

#include <kelnetqt/EndPoint.h>

#include <QPointer>

namespace kelnetqt {
class Header;
class SerializationVersion;
class Timer;
} // namespace kelnetqt

namespace ptc {
class FamiliesVersions;
}

namespace kelserviceqt {
class IdentificationClient;
class ProtocolCheck;
} // namespace kelserviceqt

namespace korv {

class KelnetEndpoint;

/// The handshake of a drone connection, in two steps:
///
/// 1. the protocol check against the first remote endpoint, with
///    compatibility on (families the drone has in an older version are from
///    then on spoken in that version); a drone with a family newer than
///    ours, or with a family of our version but another hash, fails with
///    `IncompatibleDrone` (judged family by family from the drone's list, so
///    an older family elsewhere does not hide a hash mismatch);
/// 2. the identification of the second remote endpoint; its `finished`
///    gives `handshakeSuccess`.
///
/// The time-out runs on a timer of the runtime's timer engine (so fake
/// timers drive it) and fails with `Timeout`. Each `start` ends with exactly
/// one outcome; answers arriving after it are ignored. `start` while a
/// handshake runs starts it over without an outcome for the first one.
class CONNECTION_EXPORT KelnetHandshaker : public IHandshaker
{
    Q_OBJECT
public:
    KelnetHandshaker(uchar local, uchar remote1, kelserviceqt::ProtocolCheck* protocolCheck, uchar remote2,
                     kelserviceqt::IdentificationClient* identificationClient, KelnetEndpoint* endpoint,
                     int timeoutMs, QObject* parent = nullptr);
    ~KelnetHandshaker() override;

    void start() override;
    bool isFinished() const override;
    bool isSuccessful() const override;

    int timeoutMs() const { return m_timeoutMs; }

private:
    enum class Step {
        Idle,
        CheckingProtocol,
        Identifying,
        Finished,
    };

    void onMatchResult(kelnetqt::EndPoint other, bool versionMatch, bool hashMatch, bool remoteOlder,
                       bool remoteNewer, bool compatibilitySet);
    void onFamiliesVersions(const ptc::FamiliesVersions& list, const kelnetqt::Header& header);
    // Decides the protocol step once both the check's result and the
    // drone's list are in.
    void decideProtocol();
    void onIdentified();
    void onTimeout();
    void succeed();
    void fail(const QString& message, Error error);

    uchar m_local;
    uchar m_remote1;
    uchar m_remote2;
    QPointer<kelserviceqt::ProtocolCheck> m_protocolCheck;
    QPointer<kelserviceqt::IdentificationClient> m_identificationClient;
    QPointer<KelnetEndpoint> m_endpoint;
    int m_timeoutMs;
    kelnetqt::Timer* m_timer;
    Step m_step = Step::Idle;
    bool m_matchSeen = false;
    bool m_listSeen = false;
    bool m_incompatible = false;
    bool m_successful = false;
};

} // namespace korv
