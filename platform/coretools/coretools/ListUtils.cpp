/*
 * Turns a chosen text into its index and back.
 */
#include "coretools/ListUtils.h"

namespace korv {

int ListUtils::indexOfSelected(const QStringList& list, const QString& value)
{
    // Without this, an empty entry in the list would match.
    if (value.isEmpty())
        return -1;
    return int(list.indexOf(value));
}

QString ListUtils::valueAtIndex(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

} // namespace korv
