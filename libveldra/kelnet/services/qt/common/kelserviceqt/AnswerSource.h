#pragma once

// Whether a received packet comes from a given endpoint: its routing's
// original source when it was routed, else the endpoint that handed it to us
// (the header's source). The clients take answers only from the endpoint
// they asked.

#include <kelnetqt/Header.h>

#include <QList>

namespace kelserviceqt {

inline bool comesFrom(const kelnetqt::Header& header, quint8 endpoint)
{
    return header.hasRouting() ? header.routing().source() == endpoint : header.source() == endpoint;
}

// The same, for answers arriving over a link that serves several endpoints
// (`linkEndpoints`): a packet without routing carries only the link's mark
// (one of those endpoints), so it counts as from any endpoint of the link.
// A routed packet still counts only as from its routing's source.
inline bool comesFrom(const kelnetqt::Header& header, quint8 endpoint, const QList<quint8>& linkEndpoints)
{
    if (header.hasRouting() || header.source() == endpoint)
        return comesFrom(header, endpoint);
    return linkEndpoints.contains(header.source()) && linkEndpoints.contains(endpoint);
}

// The header override of a request routed from `source` to `destination`.
inline kelnetqt::Header::OverrideFunc routedTo(quint8 source, quint8 destination)
{
    return [source, destination](kelnetqt::Header& header) {
        header.setRouting(kelnetqt::Routing(source, destination), true);
    };
}

} // namespace kelserviceqt
