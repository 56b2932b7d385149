#pragma once

// Whether a received packet comes from a given endpoint: its routing's
// original source when it was routed, else the endpoint that handed it to us
// (the header's source). The clients take answers only from the endpoint
// they asked.

#include <kelnetqt/Header.h>

namespace kelserviceqt {

inline bool comesFrom(const kelnetqt::Header& header, quint8 endpoint)
{
    return header.hasRouting() ? header.routing().source() == endpoint : header.source() == endpoint;
}

// The header override of a request routed from `source` to `destination`.
inline kelnetqt::Header::OverrideFunc routedTo(quint8 source, quint8 destination)
{
    return [source, destination](kelnetqt::Header& header) {
        header.setRouting(kelnetqt::Routing(source, destination), true);
    };
}

} // namespace kelserviceqt
