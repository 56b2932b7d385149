/*
 * Keeps the published pointer in one function-local static QPointer, which Qt nulls when the
 * object is destroyed.
 */
#include "VeldraProvider.h"

#include "IVeldra.h"

#include <QPointer>

namespace korv {

namespace {

QPointer<IVeldra>& published()
{
    static QPointer<IVeldra> veldra;
    return veldra;
}

} // namespace

void VeldraProvider::set(IVeldra* veldra)
{
    published() = veldra;
}

IVeldra* VeldraProvider::get()
{
    return published().data();
}

} // namespace korv
