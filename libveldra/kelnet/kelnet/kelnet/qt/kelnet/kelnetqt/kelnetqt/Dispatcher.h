#pragma once

#include <kelnetqt/Interface.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The abstract node of the packet graph that turns packets into messages and
// back; packetInput stays pure.
class KELNETQT_EXPORT Dispatcher : public Interface
{
    Q_OBJECT

public:
    explicit Dispatcher(QObject* parent = nullptr);
};

} // namespace kelnetqt
