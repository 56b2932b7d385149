/*
 * Defines the interface's copy, move and destruction out of line, all defaulted; declaring the
 * virtual destructor alone would suppress the implicit moves.
 */
#include "fleetdesk/IFlightUploader.h"

namespace korv {

IFlightUploader::IFlightUploader() = default;
IFlightUploader::IFlightUploader(const IFlightUploader& other) = default;
IFlightUploader::IFlightUploader(IFlightUploader&& other) noexcept = default;
IFlightUploader& IFlightUploader::operator=(const IFlightUploader& other) = default;
IFlightUploader& IFlightUploader::operator=(IFlightUploader&& other) noexcept = default;
IFlightUploader::~IFlightUploader() = default;

} // namespace korv
