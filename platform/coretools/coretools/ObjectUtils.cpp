/*
 * Deletes an object only on behalf of its direct parent; a grandparent is refused.
 */
#include <coretools/ObjectUtils.h>

#include <QObject>

namespace korv {

bool ObjectUtils::deleteIfOwned(QObject* object, const QObject* owner)
{
    if (!object || !owner || object->parent() != owner)
        return false;
    delete object;
    return true;
}

} // namespace korv
