/*
 * Stores the endpoint ids of a packet graph node; either setter replaces the whole list instead of
 * adding to it.
 */
#include "Interface.h"

namespace kelnetqt {

Interface::Interface(QObject* parent)
    : QObject(parent)
{
}

Interface::Interface(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

void Interface::setEndpoint(quint8 endpoint)
{
    m_endpoints = {endpoint};
}

void Interface::setEndpoints(const QList<quint8>& endpoints)
{
    m_endpoints = endpoints;
}

} // namespace kelnetqt
