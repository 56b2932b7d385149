/*
 * Pairs the model of open flights with a sorted proxy over it; flights are added to and removed
 * from the source model only, and the proxy takes its rows from there.
 */
#include "lumerismodel/FlightListModel.h"

#include "lumerismodel/FlightItemModel.h"
#include "lumerismodel/FlightProxyItemModel.h"

namespace korv {

namespace {

// Must match the date column in `FlightItemModel::data`, which gives the date-time for any role.
constexpr int FlightDateColumn = 1;

} // namespace

FlightListModel::FlightListModel(QObject* parent)
    : QObject(parent), m_model(new FlightItemModel(this)), m_proxy(new FlightProxyItemModel(this))
{
    m_proxy->setSourceModel(m_model);
    m_proxy->sort(FlightDateColumn, Qt::DescendingOrder);
}

FlightListModel::~FlightListModel() = default;

QAbstractItemModel* FlightListModel::model() const
{
    return m_model;
}

QAbstractItemModel* FlightListModel::proxy() const
{
    return m_proxy;
}

FlightItemModel* FlightListModel::flightModel() const
{
    return m_model;
}

void FlightListModel::addFlight(Flight* flight)
{
    m_model->addFlight(flight);
}

void FlightListModel::removeFlight(const Flight* flight)
{
    m_model->removeFlight(flight);
}

} // namespace korv
