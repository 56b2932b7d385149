#include "IRobot.h"

#include "FlightDescriptorData.h"

namespace korv {

namespace {
// Queued signals find the flight descriptor by this name.
void registerTypes()
{
    qRegisterMetaType<FlightDescriptorData>("korv::FlightDescriptorData");
}
Q_CONSTRUCTOR_FUNCTION(registerTypes)
} // namespace

IRobot::IRobot(QObject* parent) : QObject(parent) {}

IRobot::~IRobot() = default;

} // namespace korv
