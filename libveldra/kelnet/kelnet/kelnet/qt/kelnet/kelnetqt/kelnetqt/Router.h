#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <kelnetqt/Interface.h>
#include <kelnetqt/Routing.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// Joins the nodes of the packet graph: every packet that an added interface
// emits is delivered to the interfaces serving its destinations (the header's
// in-memory destinations and its routing destinations), or to the default
// interface when it has none, and never back to the interface it came from.
//
// The router owns no interface. An interface destroyed while still in the
// endpoint table, or as the default interface, is skipped.
class KELNETQT_EXPORT Router : public QObject
{
    Q_OBJECT

public:
    explicit Router(QObject* parent = nullptr);

    // Attaches the interface with the endpoints it already has.
    void addInterface(Interface* interface);
    // Gives the interface the one endpoint, then attaches it.
    void addInterface(quint8 endpoint, Interface* interface);
    // Gives the interface these endpoints, then attaches it.
    void addInterface(const QList<quint8>& endpoints, Interface* interface);

    // Receives the packets that carry no destination; null clears it.
    void setDefaultInterface(Interface* interface);

protected:
    Router(QObjectPrivate& dd, QObject* parent);

    void onMessageReceived(const Packet& packet, Interface* from);
    // The routing block of the copy of a packet sent to target: only the
    // destinations target serves, one hop more (at most Routing::MaxHops).
    static Routing updateRouting(const Routing& routing, const Interface* target);

private:
    QMap<quint8, QPointer<Interface>> m_endpoints;
    QPointer<Interface> m_defaultInterface;
    QList<Interface*> m_connected;
};

} // namespace kelnetqt
