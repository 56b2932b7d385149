#pragma once

#include <QtGlobal>

namespace kelnetqt {

// The one-byte id of an endpoint of the packet graph, as signals carry it.
using EndPoint = quint8;

} // namespace kelnetqt
