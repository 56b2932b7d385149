#pragma once

#include <coretools/coretools_export.h>

#include <QString>
#include <QStringList>

namespace korv {

/// Helpers for the choice lists of the user interface (a list of texts and
/// the index of the chosen one).
class CORETOOLS_EXPORT ListUtils
{
public:
    ListUtils() = delete;

    /// The index of the first entry equal to `value`; -1 (no choice) when the
    /// list does not hold it, also for an empty value or an empty list.
    static int indexOfSelected(const QStringList& list, const QString& value);
    /// The entry at `index`; an empty text when the index is outside the list
    /// (-1 included).
    static QString valueAtIndex(const QStringList& list, int index);
};

} // namespace korv
