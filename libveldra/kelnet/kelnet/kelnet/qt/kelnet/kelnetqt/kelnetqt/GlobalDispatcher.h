#pragma once

#include <QMap>
#include <QPointer>
#include <kelnetqt/Dispatcher.h>
#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/IdentifierText.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class FamilyDispatcher;
class HeaderGenerator;
class RequestTracker;
class Serializable;

// The node of the packet graph that holds the message families of one
// endpoint. Each message a family sends leaves in a packet of its own, with a
// header from the header generator, through the tracker when one is set;
// every message of a received packet goes to the family of its family id.
//
// Families and tracker are not owned. A destroyed family no longer receives;
// a destroyed tracker is skipped, as if none were set. Families that outlive
// the dispatcher are left without a version table (versions() is null).
class KELNETQT_EXPORT GlobalDispatcher : public Dispatcher
{
    Q_OBJECT

public:
    explicit GlobalDispatcher(QObject* parent = nullptr);

    // Gives the family this dispatcher's version table and connects it; a
    // family with the id of an added one takes its place for receiving.
    void addFamily(FamilyDispatcher* family);
    const QMap<quint8, FamilyDispatcher*>& families() const { return m_families; }

    const FamiliesVersion& familiesVersions() const { return m_versions; }
    FamiliesVersion& editFamiliesVersion() { return m_versions; }

    HeaderGenerator* headerGenerator() const { return m_headerGenerator; }

    void setTracker(RequestTracker* tracker);
    RequestTracker* tracker() const;

    // The family and message names of identifier, for logs.
    IdentifierText messageName(const Identifier& identifier) const;

signals:
    void messageReceived(kelnetqt::Serializable* structure);

public slots:
    void packetInput(const kelnetqt::Packet& packet) override;
    void receiveMessage(const kelnetqt::Message& message, const kelnetqt::Header& header) const;
    // Gives packet the next header of defaultHeaderId, stamps this
    // dispatcher's endpoint as source, lets overrideFunc change the header
    // last, and sends the packet.
    void sendPacket(kelnetqt::Packet& packet, int defaultHeaderId = 0,
                    const kelnetqt::Header::OverrideFunc& overrideFunc = {});

protected slots:
    // Sends message in a new packet of its own.
    void sendMessage(const kelnetqt::Message& message, int defaultHeaderId = 0,
                     const kelnetqt::Header::OverrideFunc& overrideFunc = {});

private:
    QMap<quint8, FamilyDispatcher*> m_families;
    HeaderGenerator* m_headerGenerator;
    QPointer<RequestTracker> m_tracker;
    FamiliesVersion m_versions;
};

} // namespace kelnetqt
