#pragma once

#include <coretools/coretools_export.h>

class QObject;

namespace korv {

/// Helpers for Qt objects.
class CORETOOLS_EXPORT ObjectUtils
{
public:
    ObjectUtils() = delete;

    /// Deletes `object` at once when its Qt parent is `owner` and answers true;
    /// leaves it alone and answers false otherwise (also when either is null).
    static bool deleteIfOwned(QObject* object, const QObject* owner);
};

} // namespace korv
