/*
 * Supplies the constructors and destructor of the flight upload interface.
 */
#include "cloudaccount/IFlightLogbookUploader.h"

namespace korv {

IFlightLogbookUploader::IFlightLogbookUploader(QObject* parent)
    : QObject(parent)
{
}

IFlightLogbookUploader::IFlightLogbookUploader()
    : QObject(nullptr)
{
}

// Lets a subclass hand its own private data object to QObject.
IFlightLogbookUploader::IFlightLogbookUploader(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

IFlightLogbookUploader::~IFlightLogbookUploader() = default;

} // namespace korv
