#include "lumerismodel/FlightModel.h"

#include <mission/Flight.h>
#include <mission/FlightDescriptor.h>

#include <QFileInfo>

namespace korv {

FlightModel::FlightModel(Flight* flight, MapViewData*, QObject* parent) : QObject(parent), m_flight(flight) {}

FlightModel::~FlightModel() = default;

Flight* FlightModel::flight() const
{
    return m_flight;
}

QString FlightModel::dir() const
{
    if (!m_flight || !m_flight->descriptor())
        return {};
    const QString file = m_flight->descriptor()->flight().ekvoFilePath();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace korv
