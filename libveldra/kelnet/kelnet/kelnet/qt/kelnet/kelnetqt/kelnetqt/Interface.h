#pragma once

#include <QList>
#include <QObject>
#include <kelnetqt/Packet.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// A node of the packet graph: a link, a dispatcher or a packet log writer.
// The first endpoint id is the node's own; a router delivers to the node the
// packets addressed to any of its endpoints.
class KELNETQT_EXPORT Interface : public QObject
{
    Q_OBJECT

public:
    explicit Interface(QObject* parent = nullptr);

    void setEndpoint(quint8 endpoint);
    void setEndpoints(const QList<quint8>& endpoints);
    const QList<quint8>& endpoints() const { return m_endpoints; }

public slots:
    // A packet handed to this node.
    virtual void packetInput(const kelnetqt::Packet& packet) = 0;

signals:
    // The node hands a packet on, towards the router.
    void packetOutput(const kelnetqt::Packet& packet);

protected:
    Interface(QObjectPrivate& dd, QObject* parent);

private:
    QList<quint8> m_endpoints;
};

} // namespace kelnetqt
