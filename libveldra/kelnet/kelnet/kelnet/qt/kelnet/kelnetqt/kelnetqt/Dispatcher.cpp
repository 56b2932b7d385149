/*
 * Hands the parent to Interface and leaves packet handling to subclasses.
 */
#include "Dispatcher.h"

namespace kelnetqt {

Dispatcher::Dispatcher(QObject* parent)
    : Interface(parent)
{
}

} // namespace kelnetqt
