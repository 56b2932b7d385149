/*
 * Passes the three ways of construction on to QObject: without parent, with one, or with private
 * data.
 */
#include "viomapping/IFlightMapperFactory.h"

namespace korv {

IFlightMapperFactory::IFlightMapperFactory() : QObject(nullptr) {}

IFlightMapperFactory::IFlightMapperFactory(QObject* parent) : QObject(parent) {}

IFlightMapperFactory::IFlightMapperFactory(QObjectPrivate& d, QObject* parent) : QObject(d, parent) {}

} // namespace korv
