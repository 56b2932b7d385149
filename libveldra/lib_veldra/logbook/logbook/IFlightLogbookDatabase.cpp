/*
 * Passes the parent, or the private data with it, on to QObject; without arguments the object has
 * no parent.
 */
#include <logbook/IFlightLogbookDatabase.h>

namespace korv {

IFlightLogbookDatabase::IFlightLogbookDatabase(QObject* parent)
    : QObject(parent)
{
}

IFlightLogbookDatabase::IFlightLogbookDatabase()
    : QObject(nullptr)
{
}

IFlightLogbookDatabase::IFlightLogbookDatabase(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

IFlightLogbookDatabase::~IFlightLogbookDatabase() = default;

} // namespace korv
