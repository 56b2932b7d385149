/*
 * Compares the versions and hashes of the local wire families with those a remote endpoint
 * reports, and answers the same question when a remote asks it. A check sends one routed request
 * and waits; the matching answer is compared entry by entry, may lower versions in the
 * dispatcher's table, and ends in one matchResult. Answering a remote uses the same family and
 * dispatcher but leaves the check's state alone. The protocol family must be in the dispatcher
 * before construction, since it is looked up once there.
 */
#include "ProtocolCheck.h"

#include <kelserviceqt/AnswerSource.h>
#include <protocolwire/ProtocolFamily.h>

#include <QDebug>

namespace kelserviceqt {

ProtocolCheck::ProtocolCheck(kelnetqt::GlobalDispatcher* dispatcher, int requestHeaderId, int replyHeaderId,
                             quint8 source, QObject* parent)
    : QObject(parent)
    , m_dispatcher(dispatcher)
    , m_requestHeaderId(requestHeaderId)
    , m_replyHeaderId(replyHeaderId)
    , m_source(source)
{
    if (m_dispatcher)
        m_family = qobject_cast<ptc::ProtocolFamily*>(m_dispatcher->families().value(ptc::ProtocolFamily::Id));
    if (!m_family) {
        qCritical() << "Global dispatcher must contain the protocol family !";
        return;
    }
    connect(m_family, &ptc::ProtocolFamily::familiesVersionsReceived, this,
            [this](const ptc::FamiliesVersions& list, const kelnetqt::Header& header) {
                onFamiliesVersionsReceived(list, header);
            });
    connect(m_family, &ptc::ProtocolFamily::getFamiliesVersionsReceived, this,
            [this](const kelnetqt::Header& header) { onGetFamiliesVersionsReceived(header); });
}

void ProtocolCheck::check(quint8 destination, bool setCompatibility)
{
    // State and destination are set before the send, so an answer that arrives at once is already
    // recognised. A second call replaces a running check, whose answer then counts only if it
    // comes from the new destination.
    m_state = Checking;
    m_setCompatibility = setCompatibility;
    m_destination = destination;
    sendGetFamiliesVersions(destination);
}

bool ProtocolCheck::hasFinished() const
{
    return m_state == Finished;
}

void ProtocolCheck::sendGetFamiliesVersions(quint8 destination)
{
    if (!m_family) {
        qWarning() << "No protocol family: the families versions of" << destination << "cannot be asked";
        return;
    }
    m_family->sendGetFamiliesVersions(m_requestHeaderId, routedTo(m_source, destination));
}

void ProtocolCheck::onGetFamiliesVersionsReceived(const kelnetqt::Header& header) const
{
    if (!m_dispatcher || !m_family)
        return;
    kelnetqt::Vector<ptc::FamilyVersion, 64> families;
    const QMap<quint8, kelnetqt::FamilyDispatcher*>& local = m_dispatcher->families();
    // QMap iterates by ascending key, which fixes the order of the answer. The version is the
    // family's own, not a lowered one from the table.
    for (auto it = local.begin(); it != local.end(); ++it)
        families.append(ptc::FamilyVersion(it.key(), it.value()->familyVersion(), it.value()->familyHash()));
    const quint8 source = m_source;
    m_family->sendFamiliesVersions(ptc::FamiliesVersions(m_source, families), m_replyHeaderId,
                                   [header, source](kelnetqt::Header& reply) { reply.reply(header, source); });
}

void ProtocolCheck::onFamiliesVersionsReceived(const ptc::FamiliesVersions& list, const kelnetqt::Header& header)
{
    // Nothing here ends a check that gets no answer; it stays in Checking until an answer comes or
    // check() is called again.
    if (m_state != Checking || !comesFrom(header, m_destination)) {
        qDebug() << "FamiliesVersions of" << list.endPoint() << "ignored: no check of that endpoint is running";
        return;
    }
    if (!m_dispatcher)
        return;
    // The flags start as a full match and entries can only spoil it, so an empty list reports a
    // match.
    bool versionMatch = true;
    bool hashMatch = true;
    bool remoteOlder = false;
    bool remoteNewer = false;
    bool compatibilitySet = false;
    for (const ptc::FamilyVersion& remote : list.families()) {
        kelnetqt::FamilyDispatcher* family = m_dispatcher->families().value(remote.family());
        if (!family)
            continue;
        const quint16 localVersion = family->familyVersion();
        const quint16 remoteVersion = remote.version();
        if (remoteVersion == localVersion) {
            qDebug() << "Family" << family->familyName() << "has same version than remote" << localVersion
                     << remoteVersion;
        } else if (remoteVersion > localVersion) {
            qDebug() << "Family" << family->familyName() << "is newer remotely" << localVersion << remoteVersion;
            remoteNewer = true;
            versionMatch = false;
        } else {
            qDebug() << "Family" << family->familyName() << "is older remotely" << localVersion << remoteVersion;
            if (m_setCompatibility) {
                // Remote 7 against local 10 stores 7, and later records of that family are written
                // in version 7. A newer remote is just reported.
                m_dispatcher->editFamiliesVersion().setVersion(remote.family(), remoteVersion);
                qDebug() << "- Version set to" << remoteVersion;
                compatibilitySet = true;
            }
            remoteOlder = true;
            versionMatch = false;
        }
        if (family->familyHash() != remote.hash()) {
            qDebug() << "Family" << family->familyName() << "has different hash than remote" << family->familyHash()
                     << remote.hash();
            hashMatch = false;
        }
    }
    // Set before the signal, so a connected slot sees the check as finished and can start the next
    // one.
    m_state = Finished;
    Q_EMIT matchResult(list.endPoint(), versionMatch, hashMatch, remoteOlder, remoteNewer, compatibilitySet);
}

} // namespace kelserviceqt
