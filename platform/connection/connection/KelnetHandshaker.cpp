/*
 * Runs the handshake as a state machine held in m_step. start() asks for the protocol check, the
 * handlers gather its result and the drone's version list, and decideProtocol() then either fails
 * or starts the identification, whose end brings success. Handlers drop signals that do not fit
 * the current step, and each outcome passes through succeed() or fail().
 */
#include "KelnetHandshaker.h"

#include <connection/KelnetEndpoint.h>

#include <identityclient/IdentificationClient.h>
#include <kelserviceqt/AnswerSource.h>
#include <protocolwire/ProtocolFamily.h>
#include <kelutilsqt/Timer.h>
#include <kelutilsqt/TimerEngine.h>
#include <wirecheck/ProtocolCheck.h>

#include <QLoggingCategory>

namespace korv {

namespace {
Q_LOGGING_CATEGORY(lcHandshake, "connection.default")
}

KelnetHandshaker::KelnetHandshaker(uchar local, uchar remote1, kelserviceqt::ProtocolCheck* protocolCheck,
                                   uchar remote2, kelserviceqt::IdentificationClient* identificationClient,
                                   KelnetEndpoint* endpoint, int timeoutMs, QObject* parent)
    : IHandshaker(parent)
    , m_local(local)
    , m_remote1(remote1)
    , m_remote2(remote2)
    , m_protocolCheck(protocolCheck)
    , m_identificationClient(identificationClient)
    , m_endpoint(endpoint)
    , m_timeoutMs(timeoutMs)
    , m_timer(kelnetqt::TimerEngine::createTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &kelnetqt::Timer::timeout, this, &KelnetHandshaker::onTimeout);
    // The collaborators may be null: start() fails without the check or the client, while a
    // missing endpoint only removes the wait for the list.
    if (m_protocolCheck)
        connect(m_protocolCheck, &kelserviceqt::ProtocolCheck::matchResult, this, &KelnetHandshaker::onMatchResult);
    if (m_endpoint)
        connect(m_endpoint->protocol(), &ptc::ProtocolFamily::familiesVersionsReceived, this,
                &KelnetHandshaker::onFamiliesVersions);
    if (m_identificationClient)
        connect(m_identificationClient, &kelserviceqt::IdentificationClient::finished, this,
                &KelnetHandshaker::onIdentified);
}

KelnetHandshaker::~KelnetHandshaker() = default;

void KelnetHandshaker::start()
{
    // Cleared on each start, since an incompatibility left from an earlier run would fail this one
    // too.
    m_successful = false;
    m_matchSeen = false;
    m_listSeen = false;
    m_incompatible = false;
    m_step = Step::CheckingProtocol;
    // One time-out covers both steps; it is not restarted when the identification begins.
    m_timer->start(m_timeoutMs);
    qCDebug(lcHandshake) << "Handshake of endpoint" << m_local << "with" << m_remote1 << "and" << m_remote2;
    // Tested on each start because the QPointers also turn null when their objects are destroyed.
    // This failure is emitted before start() returns, so receivers must be connected beforehand.
    if (!m_protocolCheck || !m_identificationClient) {
        fail(tr("The connection cannot run a handshake"), Timeout);
        return;
    }
    m_protocolCheck->check(m_remote1, true);
}

bool KelnetHandshaker::isFinished() const
{
    // Also true after a failure; isSuccessful() tells the two apart.
    return m_step == Step::Finished;
}

bool KelnetHandshaker::isSuccessful() const
{
    return m_successful;
}

void KelnetHandshaker::onMatchResult(kelnetqt::EndPoint other, bool versionMatch, bool hashMatch, bool remoteOlder,
                                     bool remoteNewer, bool compatibilitySet)
{
    Q_UNUSED(remoteOlder)
    Q_UNUSED(compatibilitySet)
    if (m_step != Step::CheckingProtocol || other != m_remote1 || m_matchSeen)
        return;
    m_matchSeen = true;
    // A differing hash counts only at equal versions, so a drone that is merely older passes.
    if (remoteNewer || (versionMatch && !hashMatch))
        m_incompatible = true;
    decideProtocol();
}

void KelnetHandshaker::onFamiliesVersions(const ptc::FamiliesVersions& list, const kelnetqt::Header& header)
{
    if (m_step != Step::CheckingProtocol || m_listSeen || !kelserviceqt::comesFrom(header, m_remote1) || !m_endpoint)
        return;
    m_listSeen = true;
    const auto& families = m_endpoint->dispatcher()->families();
    for (const ptc::FamilyVersion& remote : list.families()) {
        // A family we do not have yields null and has no say in the verdict.
        const kelnetqt::FamilyDispatcher* family = families.value(remote.family());
        if (!family)
            continue;
        // With our version at 3, a remote 4 is incompatible, a 3 passes only with an equal hash,
        // and a 2 passes whatever its hash.
        if (remote.version() > family->familyVersion()
            || (remote.version() == family->familyVersion() && remote.hash() != family->familyHash()))
            m_incompatible = true;
    }
    decideProtocol();
}

// Both handlers call this, so the two answers may come in either order: the first call returns and
// the second decides.
void KelnetHandshaker::decideProtocol()
{
    // Without an endpoint, the check's result alone decides.
    if (!m_matchSeen || (m_endpoint && !m_listSeen))
        return;
    if (m_incompatible) {
        fail(tr("The drone needs a newer application"), IncompatibleDrone);
        return;
    }
    // The step changes before the client starts, so a finished signal emitted within start() would
    // still be accepted.
    m_step = Step::Identifying;
    m_identificationClient->start(m_remote2);
}

void KelnetHandshaker::onIdentified()
{
    if (m_step != Step::Identifying)
        return;
    succeed();
}

void KelnetHandshaker::onTimeout()
{
    // A time-out arriving after an outcome is dropped, so it cannot add a second one.
    if (m_step != Step::CheckingProtocol && m_step != Step::Identifying)
        return;
    fail(tr("The drone did not answer in time"), Timeout);
}

void KelnetHandshaker::succeed()
{
    // The state is settled before the signal goes out, so a receiver sees the finished handshake
    // and may call start() again from its slot.
    m_timer->stop();
    m_step = Step::Finished;
    m_successful = true;
    qCDebug(lcHandshake) << "Handshake successful";
    emit handshakeSuccess();
}

void KelnetHandshaker::fail(const QString& message, Error error)
{
    m_timer->stop();
    m_step = Step::Finished;
    m_successful = false;
    qCDebug(lcHandshake) << "Handshake failed:" << message << error;
    emit handshakeFailed(message, error);
}

} // namespace korv
